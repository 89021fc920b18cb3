-- Database functions shared by several windows. Recreated on every apply.

-- One menu-rights row of a user: keys in the order of the calls. A new right starts cleared:
-- an administrator ticks what the user may use.
create or replace function func_input_menurow(p_kodeuser bigint, p_namamenu text, p_caption text,
                                              p_lvl bigint)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    lock table tmenu in share row exclusive mode;
    select coalesce(max(kode), 0) + 1 into v_kode from tmenu;
    insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus)
    values (v_kode, p_kodeuser, p_namamenu, p_caption, p_lvl, false);
    return v_kode;
end;
$$;

-- The row of a main-window page (level 0) and of a toolbar (level 1).
create or replace function func_input_menu(p_kodeuser bigint, p_namamenu text, p_caption text)
returns bigint
language sql as $$
    select func_input_menurow(p_kodeuser, p_namamenu, p_caption, 0);
$$;

create or replace function func_input_submenu(p_kodeuser bigint, p_namamenu text, p_caption text)
returns bigint
language sql as $$
    select func_input_menurow(p_kodeuser, p_namamenu, p_caption, 1);
$$;
