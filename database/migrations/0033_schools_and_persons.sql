-- Version 33: each person in their own school, as themselves.
--
-- The server knows who is connected (session_user) and so where that person works:
--   * rows that carry a school are seen and written only by that school's users (row-level
--     security, forced on the owner too, so the definer functions and the views that run as the
--     owner are scoped the same way); super-users and the owner's own tools reach every school;
--   * a header names the person of the session; one naming another person is refused;
--   * a closed day stays closed: lines, cancellations, savings and cash entries of a cashier
--     dated a day he closed are refused until a super-user reopens the closing;
--   * the guard passwords are kept as verifiers of their keys, and failed checks are counted
--     per person (a counter a rolled-back transaction cannot reset) and refused for a while;
--   * the audit trail is written by the server's own functions and triggers only.

-- Who and where ----------------------------------------------------------------------------

-- The school whose rows the session may reach: the user's school; -1 for a super-user and
-- the owner's own tools (every school); null for anyone else (nothing). A login that is a
-- user's is that user's school, whatever else it may be (the suites' own login acts as a user).
create function func_sesi_sekolah()
returns bigint
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
    v_sekolah bigint;
begin
    select u.kodesekolah into v_sekolah from tuser u where u.peran = session_user;
    if found then
        return v_sekolah;
    end if;
    if func_hak_admin() then
        return -1;
    end if;
    return null;
end;
$$;

-- Refuses a row of another school; the policies' check calls it only for such a row.
create function func_tolak_sekolah(p_kodesekolah bigint)
returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
    if (select func_sesi_sekolah()) in (p_kodesekolah, -1) then
        return true;
    end if;
    raise exception 'Data sekolah lain tidak dapat diubah dari sekolah Anda (sekolah %)',
        coalesce((select s.sekolah from tmsekolah s where s.kode = p_kodesekolah),
                 p_kodesekolah::text)
        using errcode = '42501';
end;
$$;

-- The rows of a school, three policies (permissive, so any one lets a row through):
--   a person's own statements and the views (which read with the caller's rights, below):
--     for the students and enrolments kodesekolah = func_sesi_sekolah(), an equality the
--     planner joins to the statement's own "kodesekolah = :sekolah": it checks the function
--     once and estimates the rows as before, so the lists keep their plans; for the money
--     tables the school read once per statement;
--   a super-user's: every row;
--   the definer functions' (they run as the owner, whoever calls): the session's school, or
--     every school for a super-user or a tool (-1), read once per statement.
-- Rows written must be of that school; one of another is refused, naming it.
-- p_sesaat: the person's school read once per statement (a sub-select) rather than joined to
-- the statement's own school: for the money tables, whose views read them in groups per
-- enrolment where the statement's school does not reach (the function would run per row).
create function pg_temp.rls_sekolah(p_tabel text, p_kolom text, p_sesaat boolean default true)
returns void
language plpgsql as $$
declare
    v_sekolah text := case when p_sesaat then '(select func_sesi_sekolah())'
                           else 'func_sesi_sekolah()' end;
begin
    execute format('alter table %I enable row level security', p_tabel);
    execute format('alter table %I force row level security', p_tabel);
    execute format('create policy a_pemilik on %1$I to lumbara_owner'
                   ' using ((select func_sesi_sekolah()) in (%2$I, -1))'
                   ' with check ((select func_sesi_sekolah()) in (%2$I, -1)'
                   ' or func_tolak_sekolah(%2$I))', p_tabel, p_kolom);
    execute format('create policy b_super on %I to lumbara_admin using (true) with check (true)',
                   p_tabel);
    execute format('create policy c_staf on %1$I to lumbara_staff'
                   ' using (%2$I = %3$s)'
                   ' with check (%2$I = %3$s or func_tolak_sekolah(%2$I))',
                   p_tabel, p_kolom, v_sekolah);
end;
$$;

select pg_temp.rls_sekolah(t, 'kodesekolah', false) from unnest(array['tsiswa', 'tperiode']) t;
select pg_temp.rls_sekolah(t, 'kodesekolah')
from unnest(array['tspembayaranpersiswa', 'tmtransaksi', 'tmtabungan', 'tpengingat',
                  'ttutupkasir', 'tbatalbayar']) t;

-- A key sequence is moved up to the table's largest key of every school: the one reading of
-- all rows that a person's session needs, made by a role that row security lets through and
-- that can do nothing else (database/rights.sql gives it the tables to read).
do $$
begin
    if not exists (select from pg_roles where rolname = 'lumbara_semua_sekolah') then
        create role lumbara_semua_sekolah nologin bypassrls;
    end if;
end;
$$;
create function func_kode_terbesar(p_tabel regclass)
returns bigint
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
    v_max bigint;
begin
    execute format('select max(kode) from %s', p_tabel) into v_max;
    return v_max;
end;
$$;
alter function func_kode_terbesar(regclass) owner to lumbara_semua_sekolah;

create or replace function func_sync_kode_seq(p_tabel text)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_seq text := pg_get_serial_sequence(p_tabel, 'kode');
    v_max bigint;
    v_last bigint;
    v_called boolean;
begin
    if v_seq is null then
        raise exception 'Tabel % tidak memiliki urutan kunci', p_tabel;
    end if;
    v_max := func_kode_terbesar(p_tabel::regclass);
    execute format('select last_value, is_called from %s', v_seq) into v_last, v_called;
    if v_max >= 1 and (v_max > v_last or (v_max = v_last and not v_called)) then
        perform setval(v_seq, v_max, true);
        return v_max;
    end if;
    return v_last;
end;
$$;

-- Payment and savings lines carry their header's school (kodesekolahinduk, a name of its own so
-- no statement joining a line to its header meets two kodesekolah), so the policy is one
-- comparison (the reports read millions of lines); the trigger below fills it from the header.
alter table tdtransaksi add column kodesekolahinduk bigint;
alter table tdtabungan add column kodesekolahinduk bigint;
alter table tdtransaksi disable trigger user;
update tdtransaksi d set kodesekolahinduk = h.kodesekolah
from tmtransaksi h where h.kode = d.kodemtransaksi;
alter table tdtransaksi enable trigger user;
alter table tdtabungan disable trigger user;
update tdtabungan d set kodesekolahinduk = h.kodesekolah
from tmtabungan h where h.kode = d.kodemtabungan;
alter table tdtabungan enable trigger user;
alter table tdtransaksi alter column kodesekolahinduk set not null;
alter table tdtabungan alter column kodesekolahinduk set not null;

-- The audit trail: the school of the person who acted (none for a super-user or a tool,
-- whose rows the super-users read).
alter table taudit add column kodesekolah bigint;
update taudit a set kodesekolah = u.kodesekolah from tuser u
where a.pengguna is not null and u.peran = a.pengguna;
update taudit a set kodesekolah = u.kodesekolah from tuser u
where a.kodesekolah is null and a.pengguna is null and a.kodeuser is not null and a.kodeuser <> 0
  and u.kode = a.kodeuser;

select pg_temp.rls_sekolah(t, 'kodesekolahinduk') from unnest(array['tdtransaksi', 'tdtabungan']) t;

-- Covering indexes carry the school their policy reads, so the lists still read them alone.
drop index tdtransaksi_header_idx;
create index tdtransaksi_header_idx on tdtransaksi (kodemtransaksi, kodejenispembayaran, kodebulan)
    include (kodeuraianpembayaran, ispembayaran, total, kodesekolahinduk);
drop index tdtransaksi_diposting_idx;
create index tdtransaksi_diposting_idx on tdtransaksi (ispembayaran, ismasuk, kodejenispembayaran, koderoot)
    include (total, kodesekolahinduk) where ispost;
drop index tdtransaksi_jenis_bulan_idx;
create index tdtransaksi_jenis_bulan_idx on tdtransaksi (kodejenispembayaran, kodebulan, kodemtransaksi)
    include (kodesekolahinduk);
drop index tdtransaksi_jenis_uraian_idx;
create index tdtransaksi_jenis_uraian_idx on tdtransaksi (kodejenispembayaran, kodeuraianpembayaran, kodemtransaksi)
    include (kodesekolahinduk);
drop index tmtransaksi_periode_idx;
create index tmtransaksi_periode_idx on tmtransaksi (kodeperiode) include (kode, tgl, kodesekolah);
drop index tspembayaranpersiswa_periode_idx;
create index tspembayaranpersiswa_periode_idx on tspembayaranpersiswa (kodeperiode, kodejenispembayaran, kodebulan)
    include (kodeuraianpembayaran, total, kodesekolah);

alter table taudit enable row level security;
alter table taudit force row level security;
create policy a_pemilik on taudit for select to lumbara_owner
    using ((select func_sesi_sekolah()) in (kodesekolah, -1));
create policy b_super on taudit for select to lumbara_admin using (true);
create policy c_staf on taudit for select to lumbara_staff
    using (kodesekolah = (select func_sesi_sekolah()));
create policy tulis on taudit for insert with check (true);
-- No login may change or remove a row (no privilege, and the trigger refuses the owner's own
-- tools): these only let the trigger say so rather than find no row.
create policy tetap_ubah on taudit for update using (true);
create policy tetap_hapus on taudit for delete using (true);

-- Users and their rights: a user of a school sees that school's; the functions that keep them
-- check the school themselves (the login's own functions read every row).
alter table tuser enable row level security;
create policy sekolah on tuser
    using (kode = 0 or (select func_sesi_sekolah()) in (kodesekolah, -1));
alter table tmenu enable row level security;
create policy sekolah on tmenu
    using ((select func_sesi_sekolah()) = -1
           or exists (select from tuser u where u.kode = tmenu.kodeuser
                      and u.kodesekolah = (select func_sesi_sekolah())));
alter table tphoto enable row level security;
create policy sekolah on tphoto
    using (jenis = 'guru' or (select func_sesi_sekolah()) = -1
           or exists (select from tsiswa s where s.kode = tphoto.kodesiswa));

-- The audit trail names the person and his school; only the server writes it.
create or replace function func_input_audit(p_aksi text, p_tabel text, p_kodedata bigint,
                                            p_sebelum double precision,
                                            p_sesudah double precision,
                                            p_keterangan text default null)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_kode bigint;
    v_sesi record;
begin
    select * into v_sesi from func_pengguna_sesi();
    insert into taudit (kodeuser, pengguna, komputer, aksi, tabel, kodedata, sebelum, sesudah,
                        keterangan, kodesekolah)
    values (case when v_sesi.jenis is not null then v_sesi.kode end,
            session_user,
            coalesce(nullif(current_setting('lumbara.komputer', true), ''),
                     host(inet_client_addr()),
                     nullif(current_setting('application_name', true), '')),
            p_aksi, p_tabel, p_kodedata, p_sebelum, p_sesudah, p_keterangan,
            case when v_sesi.jenis = 'user' then v_sesi.kodesekolah end)
    returning kode into v_kode;
    return v_kode;
end;
$$;

-- Every function that writes the trail runs as the owner, so no person needs to call the
-- trail's writer (database/rights.sql keeps it from them).
do $$
declare
    r record;
begin
    for r in
        select p.oid::regprocedure as fn
        from pg_proc p
        where p.pronamespace = 'public'::regnamespace and not p.prosecdef
          and p.prosrc like '%func_input_audit%' and p.proname <> 'func_input_audit'
    loop
        execute format('alter function %s security definer set search_path = public, pg_temp',
                       r.fn);
    end loop;
end;
$$;

-- A closed day ------------------------------------------------------------------------------

-- A closing reopened by a super-user stays on record; the day may be closed again.
alter table ttutupkasir add column dibuka timestamptz, add column pembuka text,
    add column alasanbuka text;
alter table ttutupkasir drop constraint ttutupkasir_kodesekolah_kodeuser_tgl_key;
create unique index ttutupkasir_hari_key on ttutupkasir (kodesekolah, kodeuser, tgl)
    where dibuka is null;

drop trigger ttutupkasir_tetap on ttutupkasir;
create function func_trg_tutupkasir_tetap() returns trigger
language plpgsql as $$
begin
    if tg_op = 'UPDATE' and old.dibuka is null and new.dibuka is not null
       and (to_jsonb(old) - array['dibuka', 'pembuka', 'alasanbuka'])
           = (to_jsonb(new) - array['dibuka', 'pembuka', 'alasanbuka']) then
        return new;
    end if;
    raise exception 'Tutup kasir yang tersimpan tidak dapat diubah atau dihapus';
end;
$$;
create trigger ttutupkasir_tetap before update or delete on ttutupkasir
    for each row execute function func_trg_tutupkasir_tetap();

-- What the day's closing holds by payment type, stored with it.
create table ttutupkasirjenis (
    kode                bigint generated always as identity primary key,
    kodetutupkasir      bigint not null references ttutupkasir (kode),
    kodesekolah         bigint not null,
    kodejenispembayaran bigint not null,
    jenispembayaran     text not null,
    jumlah              bigint not null,
    total               numeric(18, 0) not null
);
create index ttutupkasirjenis_tutup_idx on ttutupkasirjenis (kodetutupkasir);
create trigger ttutupkasirjenis_tetap before update or delete on ttutupkasirjenis
    for each row execute function func_trg_tetap('Rincian tutup kasir');
select pg_temp.rls_sekolah('ttutupkasirjenis', 'kodesekolah');
-- The closings made before kept no lines of their own: they get the lines standing today.
insert into ttutupkasirjenis (kodetutupkasir, kodesekolah, kodejenispembayaran,
                              jenispembayaran, jumlah, total)
select t.kode, t.kodesekolah, j.kodejenispembayaran, j.jenispembayaran, j.jumlah, j.total
from ttutupkasir t, func_kasir_harian_jenis(t.kodesekolah, t.kodeuser, t.tgl) j;

-- Refuses what would change a cashier's closed day, naming the closing.
create function func_wajib_kasir_terbuka(p_kodesekolah bigint, p_kodeuser bigint, p_tgl date)
returns void
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
    t record;
begin
    select c.kode, c.waktu into t from ttutupkasir c
    where c.kodesekolah = p_kodesekolah and c.kodeuser = p_kodeuser and c.tgl = p_tgl
      and c.dibuka is null;
    if found then
        raise exception 'Kasir % sudah ditutup untuk tanggal % (Tutup Kasir no. %, %): transaksi hari itu tidak dapat diubah',
            coalesce((select u.nama from tuser u where u.kode = p_kodeuser),
                     case when p_kodeuser = 0 then 'Super User' end, p_kodeuser::text),
            to_char(p_tgl, 'DD-MM-YYYY'), t.kode, to_char(t.waktu, 'DD-MM-YYYY HH24:MI')
            using errcode = '55000';
    end if;
end;
$$;

-- Headers: the person of the session, the school he may reach, a day still open.
alter table tmtransaksi add column pengguna text;
create function func_trg_header_sesi() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_sesi record;
begin
    select * into v_sesi from func_pengguna_sesi();
    if v_sesi.jenis is not null and new.kodeuser is distinct from v_sesi.kode then
        raise exception 'Transaksi hanya dapat dicatat atas nama pengguna yang login'
            using errcode = '42501';
    end if;
    if tg_op = 'INSERT' then
        new.pengguna := session_user;
        perform func_wajib_kasir_terbuka(new.kodesekolah, new.kodeuser, new.tgl);
    elsif (old.kodesekolah, old.kodeuser, old.tgl) is distinct from
          (new.kodesekolah, new.kodeuser, new.tgl) then
        perform func_wajib_kasir_terbuka(old.kodesekolah, old.kodeuser, old.tgl);
        perform func_wajib_kasir_terbuka(new.kodesekolah, new.kodeuser, new.tgl);
    end if;
    return new;
end;
$$;
create trigger tmtransaksi_sesi before insert or update of kodesekolah, kodeuser, tgl
    on tmtransaksi for each row execute function func_trg_header_sesi();

-- Lines: the header's school, and the cashier's day still open for a line added, removed or
-- changed in amount (posting to the books changes neither).
create function func_trg_baris_kasir() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    h record;
begin
    select m.kodesekolah, m.kodeuser, m.tgl into h
    from tmtransaksi m
    where m.kode = case when tg_op = 'DELETE' then old.kodemtransaksi else new.kodemtransaksi end;
    if tg_op = 'DELETE' then
        if found then
            perform func_wajib_kasir_terbuka(h.kodesekolah, h.kodeuser, h.tgl);
        end if;
        return old;
    end if;
    if not found then
        raise exception 'Transaksi % tidak ditemukan', new.kodemtransaksi;
    end if;
    new.kodesekolahinduk := h.kodesekolah;
    if tg_op = 'INSERT' or old.total is distinct from new.total
       or old.kodemtransaksi is distinct from new.kodemtransaksi then
        perform func_wajib_kasir_terbuka(h.kodesekolah, h.kodeuser, h.tgl);
    end if;
    return new;
end;
$$;
create trigger tdtransaksi_kasir before insert or update or delete on tdtransaksi
    for each row execute function func_trg_baris_kasir();

-- Savings lines: the header's school, and the day of the person moving the money still open.
create function func_trg_tabungan_kasir() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    h record;
    v_sesi record;
begin
    select m.kodesekolah, m.tgl into h
    from tmtabungan m
    where m.kode = case when tg_op = 'DELETE' then old.kodemtabungan else new.kodemtabungan end;
    if not found then
        raise exception 'Transaksi tabungan % tidak ditemukan',
            case when tg_op = 'DELETE' then old.kodemtabungan else new.kodemtabungan end;
    end if;
    select * into v_sesi from func_pengguna_sesi();
    if v_sesi.jenis is not null then
        perform func_wajib_kasir_terbuka(h.kodesekolah, v_sesi.kode, h.tgl);
    end if;
    if tg_op = 'DELETE' then
        return old;
    end if;
    new.kodesekolahinduk := h.kodesekolah;
    return new;
end;
$$;
create trigger tdtabungan_kasir before insert or update or delete on tdtabungan
    for each row execute function func_trg_tabungan_kasir();

-- Closes a cashier's day (as before), storing its lines by type with it; a closing that was
-- reopened no longer counts.
create or replace function func_tutup_kasir(p_kodesekolah bigint, p_kodeuser bigint, p_tgl date,
                                            p_dihitung numeric)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_sesi record;
    v_kode bigint;
    f record;
begin
    perform func_wajib_hak('AdvToolBar54');
    select * into v_sesi from func_pengguna_sesi();
    if not func_hak_admin() and (v_sesi.kode is distinct from p_kodeuser
                                 or v_sesi.kodesekolah is distinct from p_kodesekolah) then
        raise exception 'Hanya kasir itu sendiri yang dapat menutup kasirnya'
            using errcode = '42501';
    end if;
    perform func_tolak_sekolah(p_kodesekolah);
    if p_dihitung is null or p_dihitung < 0 or p_dihitung <> trunc(p_dihitung) then
        raise exception 'Uang dihitung harus rupiah utuh, 0 atau lebih'
            using errcode = 'check_violation';
    end if;
    if p_tgl is null or p_tgl > current_date then
        raise exception 'Hari yang belum tiba tidak dapat ditutup' using errcode = 'check_violation';
    end if;
    perform pg_advisory_xact_lock(hashtext('tutupkasir'),
                                  hashtext(p_kodesekolah || '/' || p_kodeuser || '/' || p_tgl));
    select t.kode into v_kode from ttutupkasir t
    where t.kodesekolah = p_kodesekolah and t.kodeuser = p_kodeuser and t.tgl = p_tgl
      and t.dibuka is null;
    if found then
        return v_kode;
    end if;
    select * into f from func_kasir_harian(p_kodesekolah, p_kodeuser, p_tgl);
    insert into ttutupkasir (kodesekolah, kodeuser, tgl, jumlahkwitansi, kwitansiawal,
                             kwitansiakhir, jumlahbaris, totalpembayaran, jumlahbatal, totalbatal,
                             setoran, penarikan, seharusnya, dihitung, selisih)
    values (p_kodesekolah, p_kodeuser, p_tgl, f.jumlahkwitansi, f.kwitansiawal, f.kwitansiakhir,
            f.jumlahbaris, f.totalpembayaran, f.jumlahbatal, f.totalbatal, f.setoran,
            f.penarikan, f.seharusnya, p_dihitung, p_dihitung - f.seharusnya)
    returning kode into v_kode;
    insert into ttutupkasirjenis (kodetutupkasir, kodesekolah, kodejenispembayaran,
                                  jenispembayaran, jumlah, total)
    select v_kode, p_kodesekolah, j.kodejenispembayaran, j.jenispembayaran, j.jumlah, j.total
    from func_kasir_harian_jenis(p_kodesekolah, p_kodeuser, p_tgl) j;
    perform func_input_audit('tutup kasir', 'ttutupkasir', v_kode, f.seharusnya::double precision,
                             p_dihitung::double precision,
                             'kasir ' || p_kodeuser || ', ' || to_char(p_tgl, 'DD-MM-YYYY'));
    return v_kode;
end;
$$;

-- A super-user reopens a closing, with the reason; the trail keeps who and why.
create function func_buka_tutup_kasir(p_kode bigint, p_alasan text)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    t ttutupkasir%rowtype;
begin
    -- A super-user's session (one that reaches every school), never a user's.
    if (select func_sesi_sekolah()) is distinct from -1 then
        raise exception 'Hanya super user yang dapat membuka kembali tutup kasir'
            using errcode = '42501';
    end if;
    if nullif(btrim(p_alasan), '') is null then
        raise exception 'Alasan membuka tutup kasir harus diisi' using errcode = 'check_violation';
    end if;
    select * into t from ttutupkasir where kode = p_kode for update;
    if not found then
        raise exception 'Tutup kasir % tidak ditemukan', p_kode;
    end if;
    if t.dibuka is not null then
        raise exception 'Tutup kasir % sudah dibuka', p_kode using errcode = '55000';
    end if;
    update ttutupkasir set dibuka = clock_timestamp(), pembuka = session_user,
                           alasanbuka = btrim(p_alasan)
    where kode = p_kode;
    perform func_input_audit('buka tutup kasir', 'ttutupkasir', p_kode,
                             t.dihitung::double precision, null,
                             format('kasir %s, %s: %s', t.kodeuser, to_char(t.tgl, 'DD-MM-YYYY'),
                                    btrim(p_alasan)));
end;
$$;

-- Guard passwords -------------------------------------------------------------------------

-- A guard password is stored as "<setting>$S256.<hex>": the SHA-256 of the key derived from
-- it, so whoever reads the stored value still cannot present the key. A value written in the
-- form the hashing tool prints (the key itself last) is turned into that form on the way in.
create function func_verifier_sandi(p_hash text)
returns text
language sql immutable as $$
    select case
        when p_hash is null then null
        when p_hash ~ '^\$argon2id\$[^$]*\$[^$]*\$[^$]*\$S256\.[0-9a-f]{64}$' then p_hash
        when p_hash ~ '^\$argon2id\$[^$]*\$[^$]*\$[^$]*\$[^$]+$' then
            func_setelan_hash(p_hash) || '$S256.'
            || encode(sha256(convert_to(substring(p_hash from '[^$]+$'), 'UTF8')), 'hex')
        else p_hash end
$$;

create or replace function func_kunci_cocok(p_hash text, p_kunci text)
returns boolean
language sql immutable as $$
    select coalesce(func_verifier_sandi(p_hash)
                    = func_setelan_hash(p_hash) || '$S256.'
                      || encode(sha256(convert_to(p_kunci, 'UTF8')), 'hex'), false)
$$;

create function func_trg_verifier_pengaturan() returns trigger
language plpgsql as $$
begin
    if new.kunci in ('batal_password', 'tabungan_password_awal') then
        new.nilai := func_verifier_sandi(new.nilai);
    end if;
    return new;
end;
$$;
create trigger tpengaturan_verifier before insert or update of nilai on tpengaturan
    for each row execute function func_trg_verifier_pengaturan();

create function func_trg_verifier_siswa() returns trigger
language plpgsql as $$
begin
    new.pwd := func_verifier_sandi(new.pwd);
    return new;
end;
$$;
create trigger tsiswa_pwd_verifier before insert or update of pwd on tsiswa
    for each row execute function func_trg_verifier_siswa();

-- The stored values change form only: the audit of a changed password stays quiet for it.
alter table tpengaturan disable trigger tpengaturan_audit;
update tpengaturan set nilai = func_verifier_sandi(nilai)
where kunci in ('batal_password', 'tabungan_password_awal');
alter table tpengaturan enable trigger tpengaturan_audit;
alter table tsiswa disable trigger user;
update tsiswa set pwd = func_verifier_sandi(pwd) where pwd is not null
  and pwd is distinct from func_verifier_sandi(pwd);
alter table tsiswa enable trigger user;

-- Failed checks per person. Each person has a counter of his own in a schema no person may
-- use, a sequence, because a sequence keeps its value when the transaction that moved it rolls
-- back: its value is the minute of the first failure of the round * 1000 + the failures.
create schema lumbara_jaga authorization lumbara_owner;
revoke all on schema lumbara_jaga from public;

create function func_penghitung_sandi(p_peran text, p_buat boolean)
returns text
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_nama text := 'gagal_' || md5(p_peran);
begin
    if to_regclass(format('lumbara_jaga.%I', v_nama)) is null then
        if not p_buat then
            return null;
        end if;
        execute format('create sequence if not exists lumbara_jaga.%I minvalue 0 start 0',
                       v_nama);
    end if;
    return format('lumbara_jaga.%I', v_nama);
end;
$$;

-- How many checks may fail in a round, and how long a round lasts.
create function func_batas_sandi(out gagal int, out menit int)
language sql immutable as $$ select 5, 15 $$;

-- Until when the session's person is refused (null: not refused).
create function func_sandi_terkunci()
returns timestamptz
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
    v_seq text := func_penghitung_sandi(session_user, false);
    v_nilai bigint;
    b record;
begin
    if v_seq is null then
        return null;
    end if;
    execute format('select last_value from %s', v_seq) into v_nilai;
    select * into b from func_batas_sandi();
    if v_nilai % 1000 >= b.gagal
       and (v_nilai / 1000 + b.menit) * 60 > extract(epoch from clock_timestamp()) then
        return to_timestamp((v_nilai / 1000 + b.menit) * 60);
    end if;
    return null;
end;
$$;

-- Checks a guard key for the session's person and counts the failure; refused while the
-- person is locked out. p_nama says which password, for the trail.
create function func_jaga_sandi(p_nama text, p_cocok boolean)
returns boolean
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
    v_seq text;
    v_nilai bigint;
    v_menit bigint := floor(extract(epoch from clock_timestamp()) / 60);
    v_sampai timestamptz := func_sandi_terkunci();
    b record;
begin
    if v_sampai is not null then
        perform func_input_audit('password ditolak', 'tpengaturan', null, null, null,
                                 format('%s: terkunci sampai %s', p_nama,
                                        to_char(v_sampai, 'DD-MM-YYYY HH24:MI')));
        return false;
    end if;
    if coalesce(p_cocok, false) then
        return true;
    end if;
    select * into b from func_batas_sandi();
    v_seq := func_penghitung_sandi(session_user, true);
    execute format('select last_value from %s', v_seq) into v_nilai;
    if v_nilai / 1000 + b.menit <= v_menit then
        perform setval(v_seq, v_menit * 1000 + 1);
    else
        perform nextval(v_seq);
    end if;
    perform func_input_audit('password salah', 'tpengaturan', null, null, null, p_nama);
    return false;
end;
$$;

-- The cancel and default savings passwords, checked as the window checks them.
create or replace function func_cek_sandi(p_kunci text, p_kunci_turunan text)
returns boolean
language plpgsql volatile security definer set search_path = public, pg_temp as $$
begin
    if p_kunci not in ('batal_password', 'tabungan_password_awal') then
        return false;
    end if;
    return func_jaga_sandi(p_kunci, func_kunci_cocok(
        (select nilai from tpengaturan where kunci = p_kunci), p_kunci_turunan));
end;
$$;

-- A student's savings password, checked before a withdrawal as the window does.
create function func_cek_sandi_tabungan(p_kodesiswa bigint, p_kunci text)
returns boolean
language plpgsql volatile security definer set search_path = public, pg_temp as $$
declare
    v_hash text;
begin
    select coalesce(s.pwd, (select nilai from tpengaturan where kunci = 'tabungan_password_awal'))
    into v_hash
    from tsiswa s where s.kode = p_kodesiswa and s.kode <> 0;
    if not found then
        raise exception 'Siswa % tidak ditemukan', p_kodesiswa;
    end if;
    return func_jaga_sandi('password tabungan siswa ' || p_kodesiswa,
                           func_kunci_cocok(v_hash, p_kunci));
end;
$$;

create or replace function kredittabungan(p_kodemtabungan bigint, p_kode bigint,
                                          p_besar double precision, p_kunci text)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_siswa bigint;
begin
    perform func_wajib_hak('AdvToolBar17');
    select m.kodesiswa into v_siswa from tmtabungan m where m.kode = p_kodemtabungan;
    if not found then
        raise exception 'Transaksi tabungan % tidak ditemukan', p_kodemtabungan;
    end if;
    if not func_cek_sandi_tabungan(v_siswa, p_kunci) then
        raise exception 'Password Tidak Sesuai' using errcode = '42501';
    end if;
    return kredittabungan(p_kodemtabungan, p_kode, p_besar);
end;
$$;

-- Cancelling a payment line -----------------------------------------------------------------

-- Without the cancel password only a line of the open desk session: posted by this connection
-- under a header of the session token the desk sends (old callers sent none: their headers
-- carry the connection's name, which is then the token).
create or replace function func_hapus_baris_pembayaran(p_kode bigint, p_sendiri boolean,
                                                       p_sesi text default null)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_koneksi text;
    v_header_sesi text;
begin
    select d.koneksi, m.sesi into v_koneksi, v_header_sesi
    from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi
    where d.kode = p_kode and d.ispembayaran for update of d;
    if not found then
        raise exception 'Baris pembayaran % tidak ditemukan', p_kode;
    end if;
    -- The owner's own tools pass; a person's login (a user's, whatever else it is) does not.
    if p_sendiri and ((select p.jenis from func_pengguna_sesi() p) is not null
                      or not pg_has_role(session_user, 'lumbara_owner', 'USAGE'))
       and (v_koneksi is distinct from func_sesi_koneksi()
            or v_header_sesi is distinct from coalesce(nullif(btrim(p_sesi), ''),
                                                       func_sesi_koneksi())) then
        raise exception 'Password batal harus diisi untuk membatalkan pembayaran ini'
            using errcode = '42501';
    end if;
    delete from tdtransaksi where kode = p_kode;
end;
$$;
drop function func_hapus_baris_pembayaran(bigint, boolean);

create or replace function func_batal_pembayaran(p_kode bigint)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    perform func_batal_pembayaran(p_kode, null, null);
end;
$$;

create or replace function func_batal_pembayaran(p_kode bigint, p_kunci_batal text)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    if p_kunci_batal is null then
        raise exception 'Password batal salah' using errcode = '42501';
    end if;
    perform func_batal_pembayaran(p_kode, p_kunci_batal, null);
end;
$$;

-- The desk's form: with the cancel password's key, or without it for a line of its own open
-- session (p_sesi, its token).
create function func_batal_pembayaran(p_kode bigint, p_kunci_batal text, p_sesi text)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    perform func_wajib_hak('AdvToolBar12');
    if p_kunci_batal is not null then
        if not func_cek_sandi('batal_password', p_kunci_batal) then
            raise exception 'Password batal salah' using errcode = '42501';
        end if;
        perform func_hapus_baris_pembayaran(p_kode, false);
    else
        perform func_hapus_baris_pembayaran(p_kode, true, p_sesi);
    end if;
end;
$$;

-- What was not audited ------------------------------------------------------------------------

-- A row's change in the trail: the columns that changed, old and new (long values and images
-- are named, not copied). tg_argv[0] is the action, e.g. 'ubah tarif kelas'.
create function func_trg_audit_baris() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_lama jsonb := case when tg_op <> 'INSERT' then to_jsonb(old) end;
    v_baru jsonb := case when tg_op <> 'DELETE' then to_jsonb(new) end;
    v_ket text;
begin
    select string_agg(format('%s: %s -> %s', k,
                             coalesce(left(v_lama ->> k, 80), '-'),
                             coalesce(left(v_baru ->> k, 80), '-')), '; ' order by k)
    into v_ket
    from (select jsonb_object_keys(coalesce(v_baru, v_lama)) as k) x
    where (v_lama -> k) is distinct from (v_baru -> k);
    if v_ket is null then
        return null;
    end if;
    perform func_input_audit(tg_argv[0] || case tg_op when 'INSERT' then ' baru'
                                                      when 'DELETE' then ' dihapus'
                                                      else ' diubah' end,
                             tg_table_name, (coalesce(v_baru, v_lama) ->> 'kode')::bigint, null,
                             null, v_ket);
    return null;
end;
$$;

create trigger tspembayaran_audit after insert or update or delete on tspembayaran
    for each row execute function func_trg_audit_baris('tarif kelas');
create trigger tlokasi_audit after insert or update or delete on tlokasi
    for each row execute function func_trg_audit_baris('folder update');
create trigger tidentitas_audit after insert or update or delete on tidentitas
    for each row execute function func_trg_audit_baris('identitas yayasan');

-- An enrolment moved to another student takes its obligations and payments with it.
create function func_trg_audit_pindah_periode() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    perform func_input_audit('periode dipindah', 'tperiode', new.kode, null, null,
                             format('siswa %s (%s) menjadi %s (%s)', old.kodesiswa,
                                    (select s.nama from tsiswa s where s.kode = old.kodesiswa),
                                    new.kodesiswa,
                                    (select s.nama from tsiswa s where s.kode = new.kodesiswa)));
    return null;
end;
$$;
create trigger tperiode_audit_pindah after update of kodesiswa on tperiode
    for each row when (old.kodesiswa is distinct from new.kodesiswa)
    execute function func_trg_audit_pindah_periode();

-- Obligations made for a student: the generation and the adding of one type write their own
-- line; whatever else makes them (a promotion, an import) gets one line per enrolment and
-- transaction, written at its end, with the count and the sum.
create index taudit_kodedata_idx on taudit (kodedata, aksi);
create function func_trg_audit_kewajiban_baru() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    if exists (select from taudit a
               where a.kodedata = new.kodeperiode
                 and a.aksi in ('buat kewajiban', 'tambah kewajiban', 'kewajiban dibuat')
                 and a.waktu >= now()) then
        return null;
    end if;
    perform func_input_audit('kewajiban dibuat', 'tperiode', new.kodeperiode, null, n.total,
                             format('%s kewajiban', n.jumlah))
    from (select count(*) as jumlah, sum(o.total) as total from tspembayaranpersiswa o
          where o.kodeperiode = new.kodeperiode) n;
    return null;
end;
$$;
create constraint trigger tspembayaranpersiswa_audit_baru after insert on tspembayaranpersiswa
    deferrable initially deferred
    for each row execute function func_trg_audit_kewajiban_baru();

-- Every person's counter of failed checks exists before his first check (one made inside a
-- check that is rolled back would go with it).
create function func_trg_penghitung_sandi() returns trigger
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    if new.peran is not null then
        perform func_penghitung_sandi(new.peran, true);
    end if;
    return null;
end;
$$;
create trigger tuser_penghitung_sandi after insert or update of peran on tuser
    for each row execute function func_trg_penghitung_sandi();
create trigger tsuperuser_penghitung_sandi after insert or update of peran on tsuperuser
    for each row execute function func_trg_penghitung_sandi();
select func_penghitung_sandi(peran, true)
from (select peran from tuser where peran is not null
      union select peran from tsuperuser where peran is not null) p;

-- Each function asks for the right of the windows that send it ----------------------------

-- Refuses the statement unless the person holds one of the pages; the message names the first.
create function func_wajib_hak_satu(p_menu text[])
returns void
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
    v_menu text;
begin
    foreach v_menu in array p_menu loop
        if func_punya_hak(v_menu) then
            return;
        end if;
    end loop;
    perform func_wajib_hak(p_menu[1]);
end;
$$;

-- The tables' "one of these pages" triggers ask the same question.
create or replace function func_trg_wajib_hak() returns trigger
language plpgsql as $$
begin
    perform func_wajib_hak_satu(tg_argv);
    return null;
end;
$$;

-- A student's new savings password: the student must be one of the session's school (the
-- update found no row, and said nothing, for another school's student).
create or replace function func_ganti_sandi_tabungan(p_kodesiswa bigint, p_hash text)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    perform func_wajib_hak('AdvToolBar17');
    if p_hash is null
       or p_hash !~ '^\$argon2id\$v=19\$m=[0-9]+,t=[0-9]+,p=[0-9]+\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$' then
        raise exception 'Password tabungan harus dikirim sebagai hash Argon2id';
    end if;
    update tsiswa set pwd = p_hash where kode = p_kodesiswa and kode <> 0;
    if not found then
        raise exception 'Siswa % tidak ditemukan', p_kodesiswa;
    end if;
end;
$$;

-- An obligation's discount as typed in the desk's and the fee settings' grids: the fee
-- itself is changed only by the adjustments (func_ubah_besar_kewajiban), which ask for their
-- own window's right.
create or replace function func_ubah_kewajiban(p_kode bigint, p_besar double precision,
                                               p_potongan double precision)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_besar double precision;
begin
    perform func_wajib_hak_satu(array['AdvToolBar12', 'AdvToolBar41', 'AdvToolBar35']);
    select besar into v_besar from tspembayaranpersiswa where kode = p_kode for update;
    if not found then
        raise exception 'Data pembayaran siswa % tidak ditemukan', p_kode;
    end if;
    if p_besar is distinct from v_besar then
        raise exception 'Besar kewajiban tidak dapat diubah di sini; hanya potongannya'
            using errcode = '42501';
    end if;
    update tspembayaranpersiswa
    set potongan = p_potongan, total = v_besar - p_potongan
    where kode = p_kode;
end;
$$;

-- The other functions keep their bodies: each becomes <name>_inti (the owner's alone, see
-- database/rights.sql) behind a function of the old name and arguments that first asks for
-- the right.
do $$
declare
    r record;
    v_inti text;
    v_panggil text;
    v_isi text;
    v_keluar text;
begin
    for r in
        select p.oid, p.oid::regprocedure as fn, p.proname, p.pronargs, p.proretset,
               p.prorettype, p.provolatile, h.hak
        from (values
            -- the desk
            ('func_ensure_payment_header', array['AdvToolBar12']),
            ('func_input_pembayaran_bulanan', array['AdvToolBar12']),
            ('func_input_pembayaran_dapur', array['AdvToolBar12']),
            ('func_input_pembayaran_angsuran', array['AdvToolBar12']),
            ('func_input_pembayaran_angsuran_cash', array['AdvToolBar12']),
            ('func_input_pembayaran_peritem', array['AdvToolBar12']),
            ('func_input_pembayaran_peritem_cash', array['AdvToolBar12']),
            ('func_input_pembayaran_sukarela', array['AdvToolBar12']),
            -- the per-student settings and their adjustments
            ('func_hapus_kewajiban', array['AdvToolBar41', 'AdvToolBar35']),
            ('func_ubah_besar_kewajiban', array['AdvToolBar41', 'AdvToolBar35']),
            ('func_tambah_kewajiban', array['AdvToolBar41', 'AdvToolBar35']),
            -- the cash book: receipts, disbursements, posting
            ('func_buat_header_kas', array['AdvToolBar20', 'AdvToolBar22']),
            ('func_input_buku_kas_masuk', array['AdvToolBar20']),
            ('func_input_buku_kas_keluar', array['AdvToolBar22']),
            ('func_hapus_buku_kas', array['AdvToolBar20', 'AdvToolBar22']),
            ('func_posting_buku_kas', array['AdvToolBar20', 'AdvToolBar22', 'AdvToolBar23']),
            -- savings
            ('func_ensure_savings_header', array['AdvToolBar16', 'AdvToolBar17']),
            ('debettabungan', array['AdvToolBar16']),
            -- students: promotion and import; teachers: import
            ('func_naik_kelas', array['AdvToolBar52']),
            ('func_inputsiswa_from_import', array['AdvToolBar8']),
            ('func_inputguru_from_import', array['AdvToolBar21'])) h(nama, hak)
        join pg_proc p on p.proname = h.nama and p.pronamespace = 'public'::regnamespace
    loop
        v_inti := r.proname || '_inti';
        execute format('alter function %s rename to %I', r.fn, v_inti);
        select string_agg('$' || i, ', ' order by i) into v_panggil
        from generate_series(1, r.pronargs) i;
        v_panggil := format('%I(%s)', v_inti, coalesce(v_panggil, ''));
        select string_agg(quote_ident(x.n), ', ' order by x.o) into v_keluar
        from pg_proc q, unnest(q.proargnames, q.proargmodes::text[]) with ordinality x(n, m, o)
        where q.oid = r.oid and x.m = 'o';
        v_isi := format('perform func_wajib_hak_satu(%L::text[]); ', r.hak)
                 || case when r.proretset then format('return query select * from %s;', v_panggil)
                         when r.prorettype = 'void'::regtype then format('perform %s;', v_panggil)
                         when v_keluar is not null
                         then format('select * into %s from %s;', v_keluar, v_panggil)
                         else format('return %s;', v_panggil) end;
        execute format('create function %I(%s) returns %s language plpgsql %s security definer '
                       'set search_path = public, pg_temp as %L',
                       r.proname, pg_get_function_arguments(r.oid),
                       pg_get_function_result(r.oid),
                       case r.provolatile when 's' then 'stable' when 'i' then 'stable'
                                          else 'volatile' end,
                       'begin ' || v_isi || ' end');
    end loop;
end;
$$;

-- Rights rows: kept by whoever holds "Otoritas User", for the users of his own school.
create or replace function func_ubah_hak(p_kode bigint, p_status boolean)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    perform func_wajib_hak('AdvToolBar51');
    perform func_tolak_sekolah(coalesce((select u.kodesekolah from tmenu m
                                         join tuser u on u.kode = m.kodeuser
                                         where m.kode = p_kode), -2));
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
    perform func_tolak_sekolah(coalesce((select u.kodesekolah from tuser u
                                         where u.kode = p_kodeuser), -2));
    insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus)
    values (p_kodeuser, p_namamenu, p_caption, p_lvl, false)
    returning kode into v_kode;
    return v_kode;
end;
$$;

-- The views read with the caller's rights, so a person's list is scoped by his own policy
-- (and planned with it) rather than the owner's.
do $$
declare
    v regclass;
begin
    for v in select c.oid from pg_class c
             where c.relnamespace = 'public'::regnamespace and c.relkind = 'v'
               and not exists (select from pg_depend d where d.classid = 'pg_class'::regclass
                               and d.objid = c.oid and d.deptype = 'e')
    loop
        execute format('alter view %s set (security_invoker = true)', v);
    end loop;
end;
$$;

-- The rights check every function makes: a user's own row first (one look-up), then whether
-- the session is a super-user's.
create or replace function func_punya_hak(p_menu text)
returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
    return exists (select from tmenu m join tuser u on u.kode = m.kodeuser
                   where u.peran = session_user and m.namamenu = p_menu and m.isstatus)
        or func_hak_admin();
end;
$$;

-- The payment and cash-book tables took any page that writes one of them; each function that
-- writes them now asks for its own window's right (no login writes them directly, and their
-- inner postings are the owner's), so the tables' own check of "any of these" goes.
drop trigger tmtransaksi_wajib_hak on tmtransaksi;
drop trigger tdtransaksi_wajib_hak on tdtransaksi;

-- The session's person, asked by every header, line and audit row: a user's row by its login
-- first, then a super-user's (the same answer as before, in one look-up for a user).
create or replace function func_pengguna_sesi(out jenis text, out kode bigint,
                                              out kodesekolah bigint)
returns record
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
    select 'user', u.kode, u.kodesekolah into jenis, kode, kodesekolah
    from tuser u where u.peran = session_user;
    if found then
        return;
    end if;
    select 'super', 0::bigint, 0::bigint into jenis, kode, kodesekolah
    from tsuperuser s where s.peran = session_user
    limit 1;
end;
$$;
