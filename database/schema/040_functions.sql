-- Database functions shared by several windows. Recreated on every apply.

-- Menu rights of a new user: one row per page (lvl 0) and per toolbar (lvl 1), keys in the
-- order of the calls. A new right starts cleared: an administrator ticks what the user may use.
create or replace function func_input_menu(p_kodeuser bigint, p_namamenu text, p_caption text)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    lock table tmenu in share row exclusive mode;
    select coalesce(max(kode), 0) + 1 into v_kode from tmenu;
    insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus)
    values (v_kode, p_kodeuser, p_namamenu, p_caption, 0, false);
    return v_kode;
end;
$$;

create or replace function func_input_submenu(p_kodeuser bigint, p_namamenu text, p_caption text)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    lock table tmenu in share row exclusive mode;
    select coalesce(max(kode), 0) + 1 into v_kode from tmenu;
    insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus)
    values (v_kode, p_kodeuser, p_namamenu, p_caption, 1, false);
    return v_kode;
end;
$$;
