-- Version 18: every person logs in to the server as a database role of their own, and the
-- server, not the client, knows who is working. The roles and the grants themselves are kept
-- by database/rights.sql, which runs after every upgrade.
--
-- A person's login: tuser.peran / tsuperuser.peran names the role, garam holds the Argon2id
-- setting (costs and salt) from which the client derives the role's password. The old stored
-- hash ("<setting>$<key>") is turned into a login by scripts/dbinit and then removed; pwd
-- stays empty from then on.

do $$
begin
    if not exists (select from pg_roles where rolname = 'lumbara_owner') then
        create role lumbara_owner nologin createrole;
    end if;
    if not exists (select from pg_roles where rolname = 'lumbara_staff') then
        create role lumbara_staff nologin;
    end if;
    if not exists (select from pg_roles where rolname = 'lumbara_admin') then
        create role lumbara_admin nologin in role lumbara_staff;
    end if;
    if not exists (select from pg_roles where rolname = 'lumbara_gate') then
        create role lumbara_gate login;
    end if;
end;
$$;

alter table tuser add column peran text, add column garam text;
alter table tsuperuser add column peran text, add column garam text;
create unique index tuser_peran_key on tuser (peran);
create unique index tsuperuser_peran_key on tsuperuser (peran);

-- Who is working: the person whose role opened this session. kode is the tuser key, 0 for a
-- super-user (as the session's kodeuser); no row for a script or the server's administrator.
create function func_pengguna_sesi(out jenis text, out kode bigint, out kodesekolah bigint)
returns record
language sql stable security definer set search_path = public, pg_temp as $$
    select x.jenis, x.kode, x.kodesekolah
    from (select 'user'::text as jenis, u.kode, u.kodesekolah, 1 as urut
          from tuser u where u.peran = session_user
          union all
          select 'super', 0, 0, 2 from tsuperuser s where s.peran = session_user) x
    order by x.urut
    limit 1
$$;

-- A super-user of this system (or the owner's own tools: upgrades, scripts, tests' fixtures).
create function func_hak_admin()
returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
    select exists (select from tsuperuser where peran = session_user)
        or pg_has_role(session_user, 'lumbara_owner', 'USAGE')
        or (select rolsuper from pg_roles where rolname = session_user)
$$;

-- Whether the session's person may use the page or toolbar named (a tmenu namamenu).
create function func_punya_hak(p_menu text)
returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
    select func_hak_admin()
        or exists (select from tmenu m join tuser u on u.kode = m.kodeuser
                   where u.peran = session_user and m.namamenu = p_menu and m.isstatus)
$$;

-- Refuses the statement unless the person has the right; the caption names it for the user.
create function func_wajib_hak(p_menu text)
returns void
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
    v_caption text;
begin
    if func_punya_hak(p_menu) then
        return;
    end if;
    select captionmenu into v_caption from tmenu where namamenu = p_menu
    order by kode limit 1;
    raise exception 'Anda tidak memiliki hak "%"', coalesce(v_caption, p_menu)
        using errcode = '42501';
end;
$$;

create function func_wajib_admin()
returns void
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
    if not func_hak_admin() then
        raise exception 'Hanya super user yang dapat melakukan ini' using errcode = '42501';
    end if;
end;
$$;

-- The audit trail names the session's person (session_user, which no client can change)
-- and the workstation the client reports.
alter table taudit add column pengguna text;
create or replace function func_input_audit(p_aksi text, p_tabel text, p_kodedata bigint,
                                            p_sebelum double precision,
                                            p_sesudah double precision,
                                            p_keterangan text default null)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_kode bigint;
begin
    insert into taudit (kodeuser, pengguna, komputer, aksi, tabel, kodedata, sebelum, sesudah,
                        keterangan)
    values ((select p.kode from func_pengguna_sesi() p where p.jenis is not null),
            session_user,
            coalesce(nullif(current_setting('lumbara.komputer', true), ''),
                     host(inet_client_addr()),
                     nullif(current_setting('application_name', true), '')),
            p_aksi, p_tabel, p_kodedata, p_sebelum, p_sesudah, p_keterangan)
    returning kode into v_kode;
    return v_kode;
end;
$$;

-- Login ----------------------------------------------------------------------------------
-- Before login the client holds only the gate login. It asks which roles could be the person
-- typed (users of the chosen school first, then super-users, names folded) and the setting
-- each one derives its password with; the server's own authentication then decides.
create function func_calon_login(p_kodesekolah bigint, p_usr text)
returns table (jenis text, kode bigint, peran text, garam text)
language sql stable security definer set search_path = public, pg_temp as $$
    select x.jenis, x.kode, x.peran, x.garam
    from (select 'user'::text as jenis, u.kode, u.peran, u.garam, 1 as urut
          from tuser u
          where u.kodesekolah = p_kodesekolah and func_fold(u.usr) = func_fold(p_usr)
            and u.peran is not null and u.garam is not null and u.kode <> 0
          union all
          select 'super', s.kode, s.peran, s.garam, 2
          from tsuperuser s
          where func_fold(s.usr) = func_fold(p_usr) and s.peran is not null
            and s.garam is not null) x
    order by x.urut, x.kode
$$;

-- Makes the row's login, or gives it a new password: p_garam is the setting, p_verifier the
-- server's stored form of the derived password (never the password itself). For the owner's
-- tools and the functions below.
create function func_pasang_login(p_tabel text, p_kode bigint, p_garam text, p_verifier text)
returns text
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_peran text;
    v_super boolean := p_tabel = 'tsuperuser';
begin
    if p_tabel not in ('tuser', 'tsuperuser') then
        raise exception 'Tabel login tidak dikenal: %', p_tabel;
    end if;
    if p_verifier is null or p_verifier !~ '^SCRAM-SHA-256\$[0-9]+:[A-Za-z0-9+/=]+\$[A-Za-z0-9+/=]+:[A-Za-z0-9+/=]+$' then
        raise exception 'Password harus dikirim sebagai verifier SCRAM';
    end if;
    if p_garam is null or p_garam !~ '^\$argon2id\$v=19\$m=[0-9]+,t=[0-9]+,p=1\$[A-Za-z0-9+/]+$' then
        raise exception 'Pengaturan password tidak sah';
    end if;
    if v_super then
        select peran into v_peran from tsuperuser where kode = p_kode for update;
    else
        select peran into v_peran from tuser where kode = p_kode and kode <> 0 for update;
    end if;
    if not found then
        raise exception 'Pengguna % tidak ada', p_kode;
    end if;
    if v_peran is null or not exists (select from pg_roles where rolname = v_peran) then
        v_peran := 'lumbara_' || case when v_super then 's' else 'u' end || '_'
                   || substr(md5(gen_random_uuid()::text), 1, 16);
        execute format('create role %I login password %L in role lumbara_staff', v_peran,
                       p_verifier);
        if v_super then
            execute format('grant lumbara_admin to %I', v_peran);
            execute format('alter role %I createdb', v_peran);
        end if;
    else
        execute format('alter role %I password %L', v_peran, p_verifier);
    end if;
    if v_super then
        update tsuperuser set peran = v_peran, garam = p_garam, pwd = '' where kode = p_kode;
    else
        update tuser set peran = v_peran, garam = p_garam, pwd = null where kode = p_kode;
    end if;
    return v_peran;
end;
$$;

-- Users and rights: only a super-user keeps them ("Otoritas User"). ----------------------
-- A new user (p_kode null) or a change of one; p_garam/p_verifier give a new password (both
-- null keep it). Returns the user's key.
create function func_simpan_user(p_kode bigint, p_usr text, p_nama text, p_kodesekolah bigint,
                                 p_garam text, p_verifier text)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_kode bigint := p_kode;
    v_lama tuser%rowtype;
begin
    perform func_wajib_admin();
    if nullif(btrim(p_usr), '') is null or nullif(btrim(p_nama), '') is null then
        raise exception 'User dan nama pengguna harus diisi';
    end if;
    if v_kode is null then
        if p_verifier is null then
            raise exception 'Pengguna baru harus diberi password';
        end if;
        insert into tuser (usr, nama, kodesekolah) values (p_usr, p_nama, p_kodesekolah)
        returning kode into v_kode;
        perform func_input_audit('user baru', 'tuser', v_kode, null, null, p_usr);
    else
        select * into v_lama from tuser where kode = v_kode and kode <> 0 for update;
        if not found then
            raise exception 'Pengguna % tidak ada', v_kode;
        end if;
        update tuser set usr = p_usr, nama = p_nama where kode = v_kode;
        if v_lama.usr is distinct from p_usr or v_lama.nama is distinct from p_nama then
            perform func_input_audit('ubah user', 'tuser', v_kode, null, null,
                                     format('%s (%s) menjadi %s (%s)', v_lama.usr, v_lama.nama,
                                            p_usr, p_nama));
        end if;
    end if;
    if p_verifier is not null then
        perform func_pasang_login('tuser', v_kode, p_garam, p_verifier);
        if p_kode is not null then
            perform func_input_audit('password user diganti', 'tuser', v_kode, null, null,
                                     p_usr);
        end if;
    end if;
    return v_kode;
end;
$$;

-- Rights rows are kept by whoever holds "Otoritas User" (a super-user gives it).
-- A rights row ticked or cleared (the trigger on tmenu writes the audit record).
create function func_ubah_hak(p_kode bigint, p_status boolean)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    perform func_wajib_hak('AdvToolBar51');
    update tmenu set isstatus = p_status where kode = p_kode;
end;
$$;

create or replace function func_input_menurow(p_kodeuser bigint, p_namamenu text, p_caption text,
                                              p_lvl bigint)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_kode bigint;
begin
    perform func_wajib_hak('AdvToolBar51');
    insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus)
    values (p_kodeuser, p_namamenu, p_caption, p_lvl, false)
    returning kode into v_kode;
    return v_kode;
end;
$$;

-- A key sequence is only ever moved up to the table's largest key, which any person may ask
-- for after an import; the sequences themselves are the owner's.
alter function func_sync_kode_seq(text) security definer;

-- Academic years name every payment text of the foundation: only a super-user changes them,
-- and every change is in the audit trail.
create function func_trg_wajib_admin() returns trigger
language plpgsql as $$
begin
    perform func_wajib_admin();
    return null;
end;
$$;
create trigger tmthnpelajaran_wajib_admin before insert or update or delete or truncate
    on tmthnpelajaran for each statement execute function func_trg_wajib_admin();

create function func_trg_audit_thnpelajaran() returns trigger
language plpgsql as $$
begin
    if tg_op = 'INSERT' then
        perform func_input_audit('thn pelajaran baru', 'tmthnpelajaran', new.kode, null, null,
                                 new.thnpelajaran);
    elsif tg_op = 'UPDATE' then
        if old.thnpelajaran is distinct from new.thnpelajaran then
            perform func_input_audit('ubah thn pelajaran', 'tmthnpelajaran', new.kode, null,
                                     null, format('%s menjadi %s', old.thnpelajaran,
                                                  new.thnpelajaran));
        end if;
    else
        perform func_input_audit('hapus thn pelajaran', 'tmthnpelajaran', old.kode, null, null,
                                 old.thnpelajaran);
    end if;
    return null;
end;
$$;
create trigger tmthnpelajaran_audit after insert or update or delete on tmthnpelajaran
    for each row execute function func_trg_audit_thnpelajaran();
