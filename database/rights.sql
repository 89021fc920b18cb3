-- Who may do what, applied by database/apply after every upgrade (so whatever a migration
-- adds is covered without it having to say so). Runs as the server's administrator.
--
--   lumbara_owner  no login; owns every table, view, sequence and function here.
--   lumbara_gate   the one login in config.ini: schools, years, the update folder, the SMS
--                  and photo servers' addresses, and the list of logins a typed name could
--                  be; nothing else.
--   lumbara_staff  every person's login is a member: reads, and writes what no function
--                  guards; money, users, rights, settings and the audit trail only through
--                  the functions, which check the person's right themselves.
--   lumbara_admin  the super-users' logins: also reads everything for a backup.
-- Objects that belong to an extension (pgTAP in the test databases) are left as they are.

do $$
declare
    r record;
    -- Written only through functions (SECURITY DEFINER, owned by lumbara_owner).
    v_guarded text[] := array['taudit', 'tuser', 'tsuperuser', 'tmenu', 'tpengaturan',
                              'tversiskema',
                              -- money
                              'tspembayaranpersiswa', 'tmtransaksi', 'tdtransaksi',
                              'tmtabungan', 'tdtabungan', 'tbatalbayar', 'ttutupkasir',
                              'ttutupkasirjenis',
                              -- the log of the reminders sent to families
                              'tpengingat',
                              -- set up by the server's administrator: the update folder (every
                              -- workstation runs what it holds), the SMS and photo servers, the
                              -- months and the chart of accounts; no window writes them
                              'tlokasi', 'tsserver', 'tserverphoto', 'tmbulan', 'tmroot1',
                              'tmroot2', 'tmroot3'];
    -- Views the windows write through (each person's own staging rows).
    v_writable_views text[] := array['ttagihansiswa', 'timportguru', 'timportsiswa'];
    -- What the gate login may read.
    v_gate text[] := array['tmsekolah', 'tmthnpelajaran', 'tlokasi', 'tsserver',
                           'tserverphoto'];
    -- Functions the gate login may call.
    v_gate_functions text[] := array['func_calon_login'];
    -- Functions no person calls: the owner's tools use them.
    -- The audit trail's writer and the counter of failed password checks: only the server's
    -- own functions and triggers write them.
    v_owner_functions text[] := array['func_pasang_login', 'func_hapus_baris_pembayaran',
                                      'func_sandi_tabungan_awal', 'func_input_audit',
                                      'func_jaga_sandi', 'func_penghitung_sandi',
                                      -- the postings behind the desk's and the cash book's
                                      -- functions, which ask for their window's right
                                      'func_post_pembayaran_bulanan',
                                      'func_post_pembayaran_bagian', 'func_post_buku_kas'];
    -- ... and forms of a function whose other form a person calls.
    v_owner_routines regprocedure[] := array[
        -- a withdrawal without the savings password
        to_regprocedure('kredittabungan(bigint, bigint, double precision)')];
begin
    for r in
        select c.oid::regclass as obj, c.relkind, c.relname
        from pg_class c join pg_namespace n on n.oid = c.relnamespace
        where n.nspname = 'public' and c.relkind in ('r', 'p', 'v', 'm', 'S')
          and not exists (select from pg_depend d
                          where d.classid = 'pg_class'::regclass and d.objid = c.oid
                            and d.deptype = 'e')
    loop
        -- A sequence that belongs to a column follows its table's owner.
        if r.relkind = 'S' and exists (select from pg_depend d
                                       where d.classid = 'pg_class'::regclass
                                         and d.objid = r.obj and d.deptype in ('a', 'i')) then
            null;
        elsif (select relowner from pg_class where oid = r.obj) <> 'lumbara_owner'::regrole then
            execute format('alter %s %s owner to lumbara_owner',
                           case r.relkind when 'S' then 'sequence' when 'v' then 'view'
                                          when 'm' then 'materialized view' else 'table' end,
                           r.obj);
        end if;
        if r.relkind = 'S' then
            execute format('revoke all on sequence %s from public, lumbara_staff, lumbara_gate',
                           r.obj);
            execute format('grant usage, select on sequence %s to lumbara_staff', r.obj);
            continue;
        end if;
        execute format('revoke all on %s from public, lumbara_staff, lumbara_gate', r.obj);
        execute format('grant select on %s to lumbara_staff', r.obj);
        if r.relkind in ('r', 'p') and to_regrole('lumbara_semua_sekolah') is not null
           and exists (select from pg_attribute a where a.attrelid = r.obj and a.attname = 'kode'
                       and not a.attisdropped) then
            execute format('grant select (kode) on %s to lumbara_semua_sekolah', r.obj);
        end if;
        if (r.relkind in ('r', 'p') and not r.relname = any (v_guarded))
           or r.relname = any (v_writable_views) then
            execute format('grant insert, update, delete on %s to lumbara_staff', r.obj);
        end if;
        if r.relname = any (v_gate) then
            execute format('grant select on %s to lumbara_gate', r.obj);
        end if;
    end loop;
    -- Super-users' stored passwords are no one's to read.
    revoke select on tsuperuser from lumbara_staff;
    -- Nor the guard passwords' hashes: the server checks them (func_cek_sandi).
    revoke select on tpengaturan from lumbara_staff;
    -- Nor a student's savings password: every other column of tsiswa is the staff's.
    revoke select, insert, update on tsiswa from lumbara_staff;
    execute format('grant select (%1$s), insert (%1$s), update (%1$s) on tsiswa to lumbara_staff',
                   (select string_agg(quote_ident(attname), ', ' order by attnum)
                    from pg_attribute
                    where attrelid = 'tsiswa'::regclass and attnum > 0 and not attisdropped
                      and attname <> 'pwd'));

    for r in
        select p.oid::regprocedure as fn, p.proname, p.prosecdef, p.proconfig, p.proowner
        from pg_proc p join pg_namespace n on n.oid = p.pronamespace
        where n.nspname = 'public'
          and not exists (select from pg_depend d
                          where d.classid = 'pg_proc'::regclass and d.objid = p.oid
                            and d.deptype = 'e')
    loop
        -- The largest key of a table, of every school: its own role's alone (see 0033).
        if r.proname = 'func_kode_terbesar' then
            execute format('revoke all on routine %s from public, lumbara_staff, lumbara_gate', r.fn);
            execute format('grant execute on routine %s to lumbara_owner', r.fn);
            continue;
        end if;
        if r.proowner <> 'lumbara_owner'::regrole then
            execute format('alter routine %s owner to lumbara_owner', r.fn);
        end if;
        -- A definer function finds only this schema's objects, whatever the caller set.
        if r.prosecdef and not coalesce(r.proconfig, '{}') @> array['search_path=public, pg_temp'] then
            execute format('alter routine %s set search_path = public, pg_temp', r.fn);
        end if;
        execute format('revoke all on routine %s from public, lumbara_staff, lumbara_gate', r.fn);
        if r.proname = any (v_gate_functions) then
            execute format('grant execute on routine %s to lumbara_gate', r.fn);
        -- <name>_inti: a function's body behind the one that asks for the right.
        elsif not (r.proname = any (v_owner_functions) or r.fn = any (v_owner_routines)
                   or r.proname like '%\_inti') then
            execute format('grant execute on routine %s to lumbara_staff', r.fn);
        end if;
    end loop;

    revoke all on schema public from public;
    grant usage on schema public to lumbara_staff, lumbara_gate;
    if to_regrole('lumbara_semua_sekolah') is not null then
        grant usage on schema public to lumbara_semua_sekolah;
    end if;
    grant usage, create on schema public to lumbara_owner;
    grant pg_read_all_data to lumbara_admin;
    -- The functions that run as the owner tell a desk's connection by its start time.
    grant pg_read_all_stats to lumbara_owner;
end;
$$;
