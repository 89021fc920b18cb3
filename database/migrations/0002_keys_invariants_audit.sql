-- Version 2: keys that several desks can take at once, the invariants the windows assume, the
-- audit trail, and finding or creating a payment header on the server.
-- Runs on a school's data: existing rows that break a new rule are put right deterministically
-- (and written to the audit trail), never left to make the upgrade fail.

-- Audit trail ---------------------------------------------------------------------------------
-- Written only by the database (triggers and posting functions). Who and where come from the
-- session settings lumbara.kodeuser and lumbara.komputer, which the client sets after login.
create sequence taudit_kode_seq;
create table taudit (
    kode       bigint primary key default nextval('taudit_kode_seq'),
    waktu      timestamptz not null default clock_timestamp(),
    -- who: tuser.kode (0 for a super-user); null when no client said (scripts, upgrades)
    kodeuser   bigint,
    -- where: the workstation's name
    komputer   varchar(100),
    -- what, and of which row
    aksi       varchar(50) not null,
    tabel      varchar(50),
    kodedata   bigint,
    sebelum    double precision,
    sesudah    double precision,
    keterangan text
);
alter sequence taudit_kode_seq owned by taudit.kode;
create index taudit_waktu_idx on taudit (waktu);
create index taudit_data_idx on taudit (tabel, kodedata);

create function func_input_audit(p_aksi text, p_tabel text, p_kodedata bigint,
                                 p_sebelum double precision, p_sesudah double precision,
                                 p_keterangan text default null)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    insert into taudit (kodeuser, komputer, aksi, tabel, kodedata, sebelum, sesudah, keterangan)
    values (nullif(current_setting('lumbara.kodeuser', true), '')::bigint,
            coalesce(nullif(current_setting('lumbara.komputer', true), ''),
                     host(inet_client_addr()),
                     nullif(current_setting('application_name', true), '')),
            p_aksi, p_tabel, p_kodedata, p_sebelum, p_sesudah, p_keterangan)
    returning kode into v_kode;
    return v_kode;
end;
$$;

-- Once written, a record stays.
create function func_trg_audit_tetap() returns trigger
language plpgsql as $$
begin
    raise exception 'Jejak audit tidak dapat diubah atau dihapus';
end;
$$;
create trigger taudit_tetap before update or delete on taudit
    for each row execute function func_trg_audit_tetap();
create trigger taudit_tetap_truncate before truncate on taudit
    for each statement execute function func_trg_audit_tetap();

-- Keys ---------------------------------------------------------------------------------------
-- Every table with a kode takes new keys from a sequence of its own (table name + "_kode_seq",
-- owned by the column and behind its default), so nothing computes a key from what it read.
do $$
declare
    t text;
begin
    foreach t in array array['tidentitas', 'tmbulan', 'tmkamar', 'tmstatus', 'tskelas', 'tuser',
                             'tmenu', 'tlokasi', 'tsserver', 'tserverphoto', 'tmroot1', 'tmroot2',
                             'tmroot3', 'tmjenispembayaran', 'tmuraianpembayaran', 'tmtransaksi',
                             'tdtransaksi']
    loop
        execute format('create sequence if not exists %I', t || '_kode_seq');
        execute format('alter sequence %I owned by %I.kode', t || '_kode_seq', t);
        execute format('alter table %I alter column kode set default nextval(%L::regclass)',
                       t, t || '_kode_seq');
    end loop;
end;
$$;

-- Moves a table's key sequence forward past the largest key stored (after rows were loaded with
-- keys of their own); never back, so a key handed out to a transaction still open elsewhere is
-- never handed out again. Returns the sequence's last value.
create function func_sync_kode_seq(p_tabel text)
returns bigint
language plpgsql as $$
declare
    v_seq text := pg_get_serial_sequence(p_tabel, 'kode');
    v_max bigint;
    v_last bigint;
    v_called boolean;
begin
    if v_seq is null then
        raise exception 'Tabel % tidak memiliki urutan kunci', p_tabel;
    end if;
    execute format('select max(kode) from %s', p_tabel::regclass) into v_max;
    execute format('select last_value, is_called from %s', v_seq) into v_last, v_called;
    if v_max >= 1 and (v_max > v_last or (v_max = v_last and not v_called)) then
        perform setval(v_seq, v_max, true);
        return v_max;
    end if;
    return v_last;
end;
$$;

-- The same for every keyed table.
create function func_sync_kode_seq()
returns void
language plpgsql as $$
declare
    t text;
begin
    for t in select c.table_name from information_schema.columns c
             join information_schema.tables b
               on b.table_schema = c.table_schema and b.table_name = c.table_name
             where c.table_schema = 'public' and c.column_name = 'kode'
               and b.table_type = 'BASE TABLE'
             order by c.table_name
    loop
        if pg_get_serial_sequence(quote_ident(t), 'kode') is not null then
            perform func_sync_kode_seq(quote_ident(t));
        end if;
    end loop;
end;
$$;

select func_sync_kode_seq();

-- A rights row takes its key from the sequence: keys still rise in the order of the calls.
create or replace function func_input_menurow(p_kodeuser bigint, p_namamenu text, p_caption text,
                                              p_lvl bigint)
returns bigint
language sql as $$
    insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus)
    values (p_kodeuser, p_namamenu, p_caption, p_lvl, false)
    returning kode;
$$;

-- The kitchen of a student list follows the enrolment -------------------------------------------
-- The kitchen assignment writes and filters tperiode.kodedapur, as qrdaftarsiswa2 shows it.
create or replace view qrdaftarsiswalengkap as
select d.*,
       s.alamat,
       s.wali,
       s.nohpwali,
       d.kodedapurperiode as kodedapur,
       s.kodestatus,
       s.kodekamar,
       st.status,
       km.kamar,
       dp.dapur,
       s.tmp_lahir,
       s.tgl_lahir,
       s.notelp,
       s.asal,
       s.konsulat,
       s.ketmutasi
from qrdaftarsiswa d
join tsiswa s on s.kode = d.kodesiswa
left join tmstatus st on st.kode = s.kodestatus
left join tmkamar km on km.kode = s.kodekamar
left join tmdapur dp on dp.kode = d.kodedapurperiode;

-- Obligations: total = besar - potongan ---------------------------------------------------------
-- Rows written otherwise (a refresh that set total to besar and kept the discount) are put right.
insert into taudit (aksi, tabel, kodedata, sebelum, sesudah, keterangan)
select 'perbaiki total', 'tspembayaranpersiswa', kode, total, besar - potongan,
       format('besar %s, potongan %s', besar, potongan)
from tspembayaranpersiswa
where total is distinct from besar - potongan
order by kode;
update tspembayaranpersiswa set total = besar - potongan
where total is distinct from besar - potongan;

-- Computed by the database on every write, so writers that still set total keep working.
create function func_trg_total_kewajiban() returns trigger
language plpgsql as $$
begin
    new.total := new.besar - new.potongan;
    return new;
end;
$$;
create trigger tspembayaranpersiswa_total before insert or update on tspembayaranpersiswa
    for each row execute function func_trg_total_kewajiban();
alter table tspembayaranpersiswa
    add constraint tspembayaranpersiswa_total_check check (total = besar - potongan);

-- Discount changes go to the audit trail.
create function func_trg_audit_potongan() returns trigger
language plpgsql as $$
begin
    perform func_input_audit('ubah potongan', 'tspembayaranpersiswa', new.kode, old.potongan,
                             new.potongan,
                             format('periode %s, jenis %s, item %s, bulan %s', new.kodeperiode,
                                    new.kodejenispembayaran, new.kodeuraianpembayaran,
                                    new.kodebulan));
    return null;
end;
$$;
create trigger tspembayaranpersiswa_audit_potongan after update of potongan on tspembayaranpersiswa
    for each row when (old.potongan is distinct from new.potongan)
    execute function func_trg_audit_potongan();

-- Rights changes go to the audit trail (1 shown, 0 hidden).
create function func_trg_audit_hak() returns trigger
language plpgsql as $$
begin
    perform func_input_audit('ubah hak akses', 'tmenu', new.kode, old.isstatus::int,
                             new.isstatus::int,
                             format('user %s, %s (%s)', new.kodeuser, new.namamenu,
                                    new.captionmenu));
    return null;
end;
$$;
create trigger tmenu_audit_hak after update of isstatus on tmenu
    for each row when (old.isstatus is distinct from new.isstatus)
    execute function func_trg_audit_hak();

-- One kind per payment type ---------------------------------------------------------------------
-- Exactly one of the four kinds; the placeholder row 0 ("no type") has none, so that no list
-- filtered by a kind ever offers it. A type stored before with another count cannot be guessed
-- right: it is listed in the audit trail and must be given its kind in "Jenis Pembayaran"
-- before it can be changed (the rule then holds for every new or changed row).
alter table tmjenispembayaran
    add constraint tmjenispembayaran_satu_jenis check (
        isbulanan::int + isangsuran::int + isperitem::int + issukarela::int
            = case when kode = 0 then 0 else 1 end) not valid;
insert into taudit (aksi, tabel, kodedata, keterangan)
select 'jenis pembayaran tanpa satu jenis', 'tmjenispembayaran', kode,
       format('%s: bulanan %s, angsuran %s, per item %s, sukarela %s', jenispembayaran, isbulanan,
              isangsuran, isperitem, issukarela)
from tmjenispembayaran
where isbulanan::int + isangsuran::int + isperitem::int + issukarela::int
          <> case when kode = 0 then 0 else 1 end
order by kode;
do $$
declare
    r record;
    n int := 0;
begin
    for r in select kode, jenispembayaran from tmjenispembayaran
             where isbulanan::int + isangsuran::int + isperitem::int + issukarela::int
                       <> case when kode = 0 then 0 else 1 end
             order by kode
    loop
        raise warning 'Jenis pembayaran % (%) tidak punya tepat satu jenis; pilih jenisnya di "Jenis Pembayaran"',
            r.kode, r.jenispembayaran;
        n := n + 1;
    end loop;
    if n = 0 then
        alter table tmjenispembayaran validate constraint tmjenispembayaran_satu_jenis;
    end if;
end;
$$;

-- A card code belongs to one student of a school ------------------------------------------------
-- Where a non-empty code is shared, the student with the latest active enrolment keeps it (then
-- the one entered last); the others get the code followed by "#" and their own key, which no
-- card carries, so a scan finds the holder and the list shows whom to give a new card. Every
-- change is in the audit trail with the old code.
do $$
declare
    r record;
    v_baru text;
begin
    for r in
        select s.kode, s.kodesekolah, s.barcode,
               first_value(s.kode) over w as pemegang,
               row_number() over w as urut
        from tsiswa s
        left join lateral (select max(p.kodethnpelajaran) as thn
                           from tperiode p
                           where p.kodesiswa = s.kode and p.isaktif and not p.isalumni) a on true
        where s.barcode <> ''
          and exists (select 1 from tsiswa o
                      where o.kodesekolah = s.kodesekolah and o.barcode = s.barcode
                        and o.kode <> s.kode)
        window w as (partition by s.kodesekolah, s.barcode
                     order by a.thn desc nulls last, s.kode desc)
        order by s.kodesekolah, s.barcode, urut
    loop
        continue when r.urut = 1;
        v_baru := left(r.barcode, 50) || '#' || r.kode;
        while exists (select 1 from tsiswa where kodesekolah = r.kodesekolah and barcode = v_baru) loop
            v_baru := v_baru || '#';
        end loop;
        update tsiswa set barcode = v_baru where kode = r.kode;
        perform func_input_audit('kode kartu ganda', 'tsiswa', r.kode, null, null,
                                 format('kode kartu %s diganti %s; kode itu tetap pada siswa %s',
                                        r.barcode, v_baru, r.pemegang));
        raise warning 'Kode kartu % dipakai lebih dari satu siswa: siswa % kini %', r.barcode,
            r.kode, v_baru;
    end loop;
end;
$$;
create unique index tsiswa_barcode_sekolah_key on tsiswa (kodesekolah, barcode)
    where barcode <> '';

-- One payment header per school, year, enrolment, date and Ke -------------------------------------
-- Two desks that served one student under the same number printed one receipt number with the
-- lines of both headers (the desk lists lines by those five values), so the lines are moved to
-- the first header and the empty duplicate goes; the audit trail keeps the move.
do $$
declare
    r record;
begin
    for r in
        select m.kode, m.kodeuser, m.nokwitansi, k.kode as tetap
        from tmtransaksi m
        join lateral (select min(x.kode) as kode from tmtransaksi x
                      where x.kodesekolah = m.kodesekolah
                        and x.kodethnpelajaran = m.kodethnpelajaran
                        and x.kodeperiode = m.kodeperiode and x.tgl = m.tgl and x.ke = m.ke) k
             on k.kode <> m.kode
        where m.kodeperiode <> 0
        order by m.kode
    loop
        perform func_input_audit('gabung transaksi ganda', 'tmtransaksi', r.kode,
                                 (select coalesce(sum(total), 0) from tdtransaksi
                                  where kodemtransaksi = r.kode), null,
                                 format('baris dipindah ke transaksi %s (kwitansi %s, user %s)',
                                        r.tetap, r.nokwitansi, r.kodeuser));
        update tdtransaksi set kodemtransaksi = r.tetap where kodemtransaksi = r.kode;
        delete from tmtransaksi where kode = r.kode;
    end loop;
end;
$$;
create unique index tmtransaksi_header_key
    on tmtransaksi (kodesekolah, kodethnpelajaran, kodeperiode, tgl, ke)
    where kodeperiode <> 0;

-- A receipt number is given once per school. A number shared by headers of different students
-- (the same registration number) stays with the first header; the later ones get "/" and their
-- key appended.
do $$
declare
    r record;
begin
    for r in
        select m.kode, m.nokwitansi
        from tmtransaksi m
        where m.nokwitansi <> ''
          and exists (select 1 from tmtransaksi x
                      where x.kodesekolah = m.kodesekolah and x.nokwitansi = m.nokwitansi
                        and x.kode < m.kode)
        order by m.kode
    loop
        update tmtransaksi set nokwitansi = r.nokwitansi || '/' || r.kode where kode = r.kode;
        perform func_input_audit('nomor kwitansi ganda', 'tmtransaksi', r.kode, null, null,
                                 format('kwitansi %s diganti %s', r.nokwitansi,
                                        r.nokwitansi || '/' || r.kode));
    end loop;
end;
$$;
create unique index tmtransaksi_nokwitansi_key on tmtransaksi (kodesekolah, nokwitansi)
    where nokwitansi <> '';

-- The header a desk posts under --------------------------------------------------------------------
-- Under a lock on the enrolment (a second desk serving the same student waits here until the
-- first commits): the header of (school, year, enrolment, date, Ke) when it is the calling
-- user's, to add to or reprint his receipt; otherwise a new header with the Ke asked for when it
-- is free, else the next free Ke of the student's day, and its receipt number "1" + noinduk +
-- ddmmyyyy + "-" + Ke. Returns the header's key, the Ke used and the receipt number.
create function func_ensure_payment_header(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                           p_kodeperiode bigint, p_tgl date, p_ke bigint,
                                           p_kodeuser bigint)
returns table (kode bigint, ke bigint, nokwitansi text)
language plpgsql as $$
#variable_conflict use_column
declare
    v_noinduk text;
    v_kode bigint;
    v_user bigint;
    v_ke bigint;
    v_nokwitansi text;
begin
    select trim(coalesce(s.noinduk, '')) into v_noinduk
    from tperiode p
    join tsiswa s on s.kode = p.kodesiswa
    where p.kode = p_kodeperiode and p.kode <> 0
    for no key update of p;
    if not found then
        raise exception 'Siswa untuk transaksi tidak ditemukan (periode %)', p_kodeperiode;
    end if;

    select t.kode, t.kodeuser into v_kode, v_user
    from tmtransaksi t
    where t.kodesekolah = p_kodesekolah and t.kodethnpelajaran = p_kodethnpelajaran
      and t.kodeperiode = p_kodeperiode and t.tgl = p_tgl and t.ke = p_ke;
    if found and v_user = p_kodeuser then
        return query select t.kode, t.ke, t.nokwitansi from tmtransaksi t where t.kode = v_kode;
        return;
    end if;

    if found or p_ke is null or p_ke < 1 then
        select coalesce(max(t.ke), 0) + 1 into v_ke
        from tmtransaksi t
        where t.kodesekolah = p_kodesekolah and t.kodethnpelajaran = p_kodethnpelajaran
          and t.kodeperiode = p_kodeperiode and t.tgl = p_tgl;
    else
        v_ke := p_ke;
    end if;
    v_kode := nextval('tmtransaksi_kode_seq');
    v_nokwitansi := '1' || v_noinduk || to_char(p_tgl, 'DDMMYYYY') || '-' || v_ke;
    -- Another student with the same registration number was served under this number.
    if exists (select 1 from tmtransaksi t
               where t.kodesekolah = p_kodesekolah and t.nokwitansi = v_nokwitansi) then
        v_nokwitansi := v_nokwitansi || '/' || v_kode;
    end if;
    insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl,
                             nokwitansi)
    values (v_kode, p_kodesekolah, p_kodethnpelajaran, p_kodeperiode, p_kodeuser, v_ke, p_tgl,
            v_nokwitansi);
    return query select v_kode, v_ke, v_nokwitansi;
end;
$$;
