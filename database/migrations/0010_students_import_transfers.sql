-- Version 8: students from a spreadsheet staged per workstation session and placed in one
-- transaction, the month of a transfer kept on the enrolment, the lists of transferred students
-- and of kitchens and rooms.

-- Staged import rows belong to the session that read them -----------------------------------------
-- The rows live in timportsiswasesi with the session's token; timportsiswa is the view of the
-- current session's rows, so another workstation neither sees nor imports them. Each row keeps
-- the spreadsheet row it came from (baris), so a row that cannot be placed is named, and a date
-- cell that held no date keeps its text (tgl_lahir_teks) to be reported at the import.
alter table timportsiswa rename to timportsiswasesi;
alter sequence timportsiswa_kode_seq rename to timportsiswasesi_kode_seq;
alter table timportsiswasesi add column sesi text;
alter table timportsiswasesi add column baris integer;
alter table timportsiswasesi add column tgl_lahir_teks text;

-- The token of this session's import: made once per connection, kept in a session setting.
create or replace function func_sesi_import()
returns text
language sql volatile as $$
    select coalesce(nullif(current_setting('lumbara.sesiimport', true), ''),
                    set_config('lumbara.sesiimport', gen_random_uuid()::text, false));
$$;

-- Rows staged before sessions were told apart stay in the table, seen by nobody.
alter table timportsiswasesi alter column sesi set default func_sesi_import();
create index timportsiswasesi_sesi_idx on timportsiswasesi (sesi, baris);

create view timportsiswa as
select kode, barcode, noinduk, nisn, nama, tmp_lahir, tgl_lahir, alamat, notelp, nohpwali, wali,
       sekolah, kelas, baris, tgl_lahir_teks
from timportsiswasesi
where sesi = current_setting('lumbara.sesiimport', true);

-- Students are found by registration number when a workbook is placed.
create index if not exists tsiswa_noinduk_idx on tsiswa (kodesekolah, noinduk);

-- Places at most p_batas (all when null) of this session's staged rows, in spreadsheet order:
-- each becomes a student of the school (or is the student of that school with the same
-- registration number) enrolled in the year in the class whose label the row names. A row that
-- cannot be placed raises an error naming its spreadsheet row, and the caller's transaction
-- keeps nothing. Placed rows leave the stage. Returns how many rows it took.
create or replace function func_inputsiswa_from_import(p_kodesekolah bigint,
                                                       p_kodethnpelajaran bigint,
                                                       p_batas integer default null)
returns bigint
language plpgsql as $$
declare
    r record;
    v_kelas text;
    v_skelas bigint;
    v_jumlah int;
    v_siswa bigint;
    v_barcode text;
    v_n bigint := 0;
begin
    if not exists (select 1 from tmsekolah where kode = p_kodesekolah and kode <> 0) then
        raise exception 'Sekolah % tidak ditemukan', p_kodesekolah;
    end if;
    for r in select * from timportsiswa order by baris nulls last, kode limit p_batas loop
        if r.tgl_lahir_teks is not null then
            raise exception 'Baris %: Tgl Lahir "%" bukan tanggal', r.baris, r.tgl_lahir_teks;
        end if;
        if coalesce(trim(r.nama), '') = '' then
            raise exception 'Baris %: Nama kosong', r.baris;
        end if;
        v_kelas := regexp_replace(trim(coalesce(r.kelas, '')), '\s+', ' ', 'g');
        if v_kelas = '' then
            raise exception 'Baris %: Kelas kosong', r.baris;
        end if;
        select min(k.kode), count(*) into v_skelas, v_jumlah
        from qrkelas k
        where k.kodesekolah = p_kodesekolah and k.kode <> 0
          and func_fold(k.skelas) = func_fold(v_kelas);
        if v_jumlah = 0 then
            raise exception 'Baris %: Kelas "%" tidak ditemukan', r.baris, r.kelas;
        elsif v_jumlah > 1 then
            raise exception 'Baris %: Kelas "%" ada lebih dari satu', r.baris, r.kelas;
        end if;

        v_siswa := null;
        if coalesce(r.noinduk, '') <> '' then
            select min(s.kode) into v_siswa
            from tsiswa s
            where s.kodesekolah = p_kodesekolah and s.noinduk = r.noinduk;
        end if;
        if v_siswa is null then
            -- The card carries the registration number unless the stage names a code.
            v_barcode := coalesce(nullif(trim(r.barcode), ''), r.noinduk, '');
            if v_barcode <> '' and exists (select 1 from tsiswa s
                                           where s.kodesekolah = p_kodesekolah
                                             and s.barcode = v_barcode) then
                raise exception 'Baris %: Kode Kartu "%" sudah digunakan siswa lain', r.baris,
                    v_barcode;
            end if;
            v_siswa := nextval('tsiswa_kode_seq');
            insert into tsiswa (kode, kodesekolah, barcode, noinduk, nisn, nama, tmp_lahir,
                                tgl_lahir, alamat, notelp, wali, nohpwali)
            values (v_siswa, p_kodesekolah, v_barcode, r.noinduk, r.nisn, r.nama, r.tmp_lahir,
                    r.tgl_lahir, r.alamat, r.notelp, r.wali, r.nohpwali);
        end if;
        -- Enrolled once per year: a student already in the year keeps his enrolment.
        insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas)
        values (nextval('tperiode_kode_seq'), p_kodethnpelajaran, p_kodesekolah, v_siswa,
                v_skelas)
        on conflict (kodesiswa, kodethnpelajaran, kodesekolah) do nothing;
        delete from timportsiswasesi where kode = r.kode;
        v_n := v_n + 1;
    end loop;
    return v_n;
end;
$$;

-- The month a student left ----------------------------------------------------------------------
-- Switching an enrolment off (a transfer out) records the month of that day of the academic year
-- (tmbulan); switching it on again clears it. A writer that sets the month itself keeps it.
alter table tperiode add column kodebulanmutasi bigint not null default 0 references tmbulan (kode);

create function func_trg_bulan_mutasi() returns trigger
language plpgsql as $$
begin
    if new.isaktif then
        new.kodebulanmutasi := 0;
    elsif old.isaktif and not new.isalumni
          and new.kodebulanmutasi is not distinct from old.kodebulanmutasi then
        new.kodebulanmutasi := coalesce((select b.kode from tmbulan b
                                         where b.kode <> 0
                                           and b.idbulan = extract(month from current_date)
                                         order by b.kode limit 1), 0);
    end if;
    return new;
end;
$$;
create trigger tperiode_bulan_mutasi before update of isaktif on tperiode
    for each row execute function func_trg_bulan_mutasi();

-- Students who left: their switched-off enrolments (not the alumni rows), with the note kept
-- with the student and the month they left; the row with key 0 is the placeholder.
create or replace view qrdaftarsiswamutasi as
select d.kode,
       d.kodethnpelajaran,
       d.kodesekolah,
       d.kodesiswa,
       d.kodeskelas,
       d.kodekelas,
       d.kodejurusan,
       d.kodewali,
       d.barcode,
       d.noinduk,
       d.nisn,
       d.nama,
       d.sekolah,
       d.pwd,
       d.skelas,
       s.ketmutasi,
       p.kodebulanmutasi,
       b.bulan as bulanmutasi
from qrdaftarsiswa d
join tsiswa s on s.kode = d.kodesiswa
join tperiode p on p.kode = d.kode
left join tmbulan b on b.kode = p.kodebulanmutasi
where not d.isaktif or d.kode = 0;

-- Who eats where and sleeps where: the active enrolments (students without a kitchen or a room
-- show "-"), the kitchen of the year's enrolment and the student's room.
create or replace view qrdaftardapursiswa as
select d.kode,
       d.kodethnpelajaran,
       d.kodesekolah,
       d.kodesiswa,
       d.kodeskelas,
       d.kodekelas,
       d.kodejurusan,
       d.kodewali,
       d.kodedapurperiode as kodedapur,
       s.kodekamar,
       d.barcode,
       d.noinduk,
       d.nisn,
       d.nama,
       d.sekolah,
       coalesce(dp.dapur, '-')::varchar(150) as dapur,
       coalesce(km.kamar, '-')::varchar(150) as kamar,
       d.pwd,
       s.wali,
       s.nohpwali,
       s.asal,
       d.skelas
from qrdaftarsiswa d
join tsiswa s on s.kode = d.kodesiswa
left join tmdapur dp on dp.kode = d.kodedapurperiode
left join tmkamar km on km.kode = s.kodekamar
where d.kode <> 0 and d.isaktif;

-- Promotion lists a class's enrolments of a year.
create index if not exists tperiode_kelas_tahun_idx
    on tperiode (kodesekolah, kodethnpelajaran, kodeskelas);
