-- Version 11: teachers from a spreadsheet staged per workstation session and placed in one
-- transaction, one attendance row per teacher and day, and the monthly attendance recap.

-- Staged teacher rows belong to the session that read them ---------------------------------------
-- As for students: the rows live in timportgurusesi with the session's token, and timportguru
-- is the view of the current session's rows. Each row keeps its spreadsheet row (baris) so a
-- row that cannot be placed is named, and a date cell that held no date keeps its text.
-- The session's token, as the students' stage has it (repeated here so this migration stands
-- on its own whichever of the two a database takes first).
create or replace function func_sesi_import()
returns text
language sql volatile as $$
    select coalesce(nullif(current_setting('lumbara.sesiimport', true), ''),
                    set_config('lumbara.sesiimport', gen_random_uuid()::text, false));
$$;

alter table timportguru rename to timportgurusesi;
alter sequence timportguru_kode_seq rename to timportgurusesi_kode_seq;
alter table timportgurusesi add column sesi text;
alter table timportgurusesi add column baris integer;
alter table timportgurusesi add column tgl_lahir_teks text;
alter table timportgurusesi alter column sesi set default func_sesi_import();
create index timportgurusesi_sesi_idx on timportgurusesi (sesi, baris);

create view timportguru as
select kode, kodesekolah, barcode, nip, nuptk, nama, tmp_lahir, tgl_lahir, alamat, baris,
       tgl_lahir_teks
from timportgurusesi
where sesi = current_setting('lumbara.sesiimport', true);

-- A teacher is found by staff number when a workbook is placed.
create index if not exists tguru_nip_idx on tguru (kodesekolah, nip);

-- Places at most p_batas (all when null) of this session's staged rows, in spreadsheet order:
-- each becomes an active teacher of the school, unless the school already has a teacher with
-- that staff number (he is kept as he is). The card code is the staged one, or the staff
-- number, without surrounding blanks; it must not be another teacher's of the school. A row that
-- cannot be placed raises an error naming its spreadsheet row, and the caller's transaction keeps
-- nothing. Placed rows leave the stage. Returns how many rows it took. The academic year is
-- part of the call as the client has always made it; a teacher belongs to no year.
create or replace function func_inputguru_from_import(p_kodesekolah bigint,
                                                      p_kodethnpelajaran bigint,
                                                      p_batas integer default null)
returns bigint
language plpgsql as $$
declare
    r record;
    v_nip text;
    v_barcode text;
    v_n bigint := 0;
begin
    if not exists (select 1 from tmsekolah where kode = p_kodesekolah and kode <> 0) then
        raise exception 'Sekolah % tidak ditemukan', p_kodesekolah;
    end if;
    for r in select * from timportguru order by baris nulls last, kode limit p_batas loop
        if r.tgl_lahir_teks is not null then
            raise exception 'Baris %: Tgl Lahir "%" bukan tanggal', r.baris, r.tgl_lahir_teks;
        end if;
        if coalesce(trim(r.nama), '') = '' then
            raise exception 'Baris %: Nama kosong', r.baris;
        end if;
        v_nip := nullif(trim(coalesce(r.nip, '')), '');
        if v_nip is null or not exists (select 1 from tguru g
                                        where g.kodesekolah = p_kodesekolah and g.kode <> 0
                                          and g.nip = v_nip) then
            v_barcode := coalesce(nullif(trim(r.barcode), ''), v_nip, '');
            if v_barcode <> '' and exists (select 1 from tguru g
                                           where g.kodesekolah = p_kodesekolah and g.kode <> 0
                                             and g.barcode = v_barcode) then
                raise exception 'Baris %: Kode Kartu "%" sudah digunakan guru lain', r.baris,
                    v_barcode;
            end if;
            insert into tguru (kode, kodesekolah, barcode, nip, nuptk, nama, tmp_lahir, tgl_lahir,
                               alamat, kodejabatan, isaktif)
            values (nextval('tguru_kode_seq'), p_kodesekolah, v_barcode, v_nip, trim(r.nuptk),
                    trim(r.nama), trim(r.tmp_lahir), r.tgl_lahir, r.alamat, 0, true);
        end if;
        delete from timportgurusesi where kode = r.kode;
        v_n := v_n + 1;
    end loop;
    return v_n;
end;
$$;

-- One attendance row per teacher and day ------------------------------------------------------
-- Rows come from a time clock or card reader outside the client. Two rows of one teacher and
-- day made by an older reader are settled into the first (its marks and times filled from the
-- others), and what was removed is written to the audit trail.
with dup as (
    select kode, first_value(kode) over w as keep, row_number() over w as n
    from tabsensiguru
    where kode <> 0 and tgl is not null
    window w as (partition by kodeguru, tgl order by kode)
)
update tabsensiguru t
set masuk = greatest(t.masuk, o.masuk),
    s = greatest(t.s, o.s),
    i = greatest(t.i, o.i),
    a = greatest(t.a, o.a),
    jam_masuk = coalesce(nullif(t.jam_masuk, ''), o.jam_masuk),
    jam_keluar = coalesce(nullif(o.jam_keluar, ''), t.jam_keluar)
from (select d.keep, max(b.masuk) as masuk, max(b.s) as s, max(b.i) as i, max(b.a) as a,
             min(nullif(b.jam_masuk, '')) as jam_masuk, max(nullif(b.jam_keluar, '')) as jam_keluar
      from dup d join tabsensiguru b on b.kode = d.kode
      where d.n > 1
      group by d.keep) o
where t.kode = o.keep;

insert into taudit (aksi, tabel, kodedata, keterangan)
select 'absensi ganda dihapus', 'tabsensiguru', kode,
       'guru ' || kodeguru || ', tanggal ' || tgl || ': digabung ke baris ' || keep
from (select kode, kodeguru, tgl, first_value(kode) over w as keep, row_number() over w as n
      from tabsensiguru
      where kode <> 0 and tgl is not null
      window w as (partition by kodeguru, tgl order by kode)) d
where n > 1;

delete from tabsensiguru t
using (select kode, row_number() over (partition by kodeguru, tgl order by kode) as n
       from tabsensiguru
       where kode <> 0 and tgl is not null) d
where t.kode = d.kode and d.n > 1;

alter table tabsensiguru add constraint tabsensiguru_guru_tgl_key unique (kodeguru, tgl);

-- The monthly recap ---------------------------------------------------------------------------
-- One row per teacher, academic year and calendar month (kodebulan is the month's number, as
-- tmbulan.idbulan), with one code per day in tgl1 .. tgl31:
--   1 present (masuk), 2 sick (s), 3 leave (i), 4 absent (a), 0 a row without a mark;
-- null where the teacher has no row for that day. Within one academic year (July to June) a
-- calendar month is one month, so a reader picks the year as well as the month.
create or replace function func_kode_absensi(p_masuk bigint, p_s bigint, p_i bigint, p_a bigint)
returns integer
language sql immutable as $$
    select case when p_masuk > 0 then 1 when p_s > 0 then 2 when p_i > 0 then 3
                when p_a > 0 then 4 else 0 end;
$$;

create or replace view qrrekapabsensiguru as
select b.kodeguru,
       b.kodesekolah,
       b.kodethnpelajaran,
       extract(month from b.tgl)::bigint as kodebulan,
       max(case when extract(day from b.tgl) = 1 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl1,
       max(case when extract(day from b.tgl) = 2 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl2,
       max(case when extract(day from b.tgl) = 3 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl3,
       max(case when extract(day from b.tgl) = 4 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl4,
       max(case when extract(day from b.tgl) = 5 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl5,
       max(case when extract(day from b.tgl) = 6 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl6,
       max(case when extract(day from b.tgl) = 7 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl7,
       max(case when extract(day from b.tgl) = 8 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl8,
       max(case when extract(day from b.tgl) = 9 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl9,
       max(case when extract(day from b.tgl) = 10 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl10,
       max(case when extract(day from b.tgl) = 11 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl11,
       max(case when extract(day from b.tgl) = 12 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl12,
       max(case when extract(day from b.tgl) = 13 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl13,
       max(case when extract(day from b.tgl) = 14 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl14,
       max(case when extract(day from b.tgl) = 15 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl15,
       max(case when extract(day from b.tgl) = 16 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl16,
       max(case when extract(day from b.tgl) = 17 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl17,
       max(case when extract(day from b.tgl) = 18 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl18,
       max(case when extract(day from b.tgl) = 19 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl19,
       max(case when extract(day from b.tgl) = 20 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl20,
       max(case when extract(day from b.tgl) = 21 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl21,
       max(case when extract(day from b.tgl) = 22 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl22,
       max(case when extract(day from b.tgl) = 23 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl23,
       max(case when extract(day from b.tgl) = 24 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl24,
       max(case when extract(day from b.tgl) = 25 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl25,
       max(case when extract(day from b.tgl) = 26 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl26,
       max(case when extract(day from b.tgl) = 27 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl27,
       max(case when extract(day from b.tgl) = 28 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl28,
       max(case when extract(day from b.tgl) = 29 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl29,
       max(case when extract(day from b.tgl) = 30 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl30,
       max(case when extract(day from b.tgl) = 31 then func_kode_absensi(b.masuk, b.s, b.i, b.a) end) as tgl31
from tabsensiguru b
where b.kode <> 0 and b.tgl is not null
group by b.kodeguru, b.kodesekolah, b.kodethnpelajaran, extract(month from b.tgl);
