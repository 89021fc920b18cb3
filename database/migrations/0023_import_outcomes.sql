-- Every row of an import workbook ends as one thing, said with its row: created, already known
-- (the student enrolled in the year, the teacher kept), or refused with its reason. The rows
-- that can be placed are placed; a refused row stays staged with its reason until the user
-- removes it or opens the corrected workbook (which replaces the stage). Mobile numbers come
-- in one form (08...).

-- What each staged row is, before and after the import:
--   hasil  null (not looked at yet), 'Baru', 'Sudah Ada', 'Ditolak' before;
--          'Dibuat', 'Didaftarkan' (a known student enrolled), 'Sudah Terdaftar' (a known
--          teacher kept as he is) or 'Ditolak' after;
--   alasan why a row is refused, or a note on a row that is not (a number that is no mobile
--          number, a student already enrolled in the year).
alter table timportsiswasesi add column hasil text;
alter table timportsiswasesi add column alasan text;
alter table timportgurusesi add column hasil text;
alter table timportgurusesi add column alasan text;

create or replace view timportsiswa as
select kode, barcode, noinduk, nisn, nama, tmp_lahir, tgl_lahir, alamat, notelp, nohpwali, wali,
       sekolah, kelas, baris, tgl_lahir_teks, hasil, alasan
from timportsiswasesi
where sesi = current_setting('lumbara.sesiimport', true);

create or replace view timportguru as
select kode, kodesekolah, barcode, nip, nuptk, nama, tmp_lahir, tgl_lahir, alamat, baris,
       tgl_lahir_teks, hasil, alasan
from timportgurusesi
where sesi = current_setting('lumbara.sesiimport', true);

-- An Indonesian mobile number in the form the desk's notices use, 08 and 8 to 12 more digits:
-- blanks, dots, dashes and brackets dropped; +62 or 62 in front becomes 0, and a number typed
-- as a number in a spreadsheet (its 0 lost: 81234500003) gets its 0 back. Null when the text
-- cannot be a mobile number.
create or replace function func_nohp(p_nomor text)
returns text
language sql immutable as $$
    select case
               when d ~ '^08[0-9]{8,12}$' then d
               when d ~ '^628[0-9]{8,12}$' then '0' || substr(d, 3)
               when d ~ '^8[0-9]{8,12}$' then '0' || d
           end
    from (select regexp_replace(regexp_replace(coalesce(p_nomor, ''), '[[:space:]().-]', '',
                                               'g'),
                                '^\+', '') as d) n;
$$;

-- What this session's staged student rows would become in the school and year, one row each
-- (all of them, or only those still to be placed: not placed and not refused), the first
-- p_batas of them in spreadsheet order (all when null). The first row of a registration number
-- counts; a later one is refused, naming the first.
create or replace function func_nilai_import_siswa(p_kodesekolah bigint,
                                                   p_kodethnpelajaran bigint,
                                                   p_semua boolean,
                                                   p_batas integer default null)
returns table (kode bigint, baris integer, hasil text, alasan text, kodeskelas bigint,
               kodesiswa bigint, barcode text, nohpwali text)
language sql stable as $$
    with staged as (
        select t.*,
               nullif(trim(coalesce(t.noinduk, '')), '') as ni,
               regexp_replace(trim(coalesce(t.kelas, '')), '\s+', ' ', 'g') as kls,
               first_value(t.baris) over w as baris_pertama,
               row_number() over w as ke
        from timportsiswa t
        window w as (partition by nullif(trim(coalesce(t.noinduk, '')), '')
                     order by t.baris nulls last, t.kode)
    ),
    wanted as materialized (
        select * from staged s
        where coalesce(s.hasil, '') not in ('Dibuat', 'Didaftarkan')
          and (p_semua or coalesce(s.hasil, '') <> 'Ditolak')
        order by s.baris nulls last, s.kode
        limit p_batas
    ),
    -- Each label looked up once (materialized: the planner would otherwise look up the
    -- labels again for every staged row).
    kelas as materialized (
        select w.kls, min(k.kode) as kode, count(k.kode) as jumlah
        from (select distinct kls from wanted) w
        left join qrkelas k on k.kodesekolah = p_kodesekolah and k.kode <> 0
                           and func_fold(k.skelas) = func_fold(w.kls)
        group by w.kls
    ),
    nilai as (
        select w.*, k.kode as kode_kelas, k.jumlah,
               ada.kode as siswa, ada.nama as nama_ada,
               exists (select 1 from tperiode p
                       where p.kodesiswa = ada.kode and p.kodesekolah = p_kodesekolah
                         and p.kodethnpelajaran = p_kodethnpelajaran) as terdaftar,
               coalesce(nullif(trim(w.barcode), ''), w.ni) as kartu,
               func_nohp(w.nohpwali) as hp
        from wanted w
        left join kelas k on k.kls = w.kls
        left join lateral (select s.kode, s.nama from tsiswa s
                           where s.kodesekolah = p_kodesekolah and s.noinduk = w.ni
                           order by s.kode limit 1) ada on true
    ),
    hasil as (
        select n.*,
               case
                   when n.tgl_lahir_teks is not null
                       then format('Tgl Lahir "%s" bukan tanggal', n.tgl_lahir_teks)
                   when n.ni is null then 'No. Induk kosong'
                   when coalesce(trim(n.nama), '') = '' then 'Nama kosong'
                   when n.kls = '' then 'Kelas kosong'
                   when n.jumlah = 0 then format('Kelas "%s" tidak ditemukan', n.kelas)
                   when n.jumlah > 1 then format('Kelas "%s" ada lebih dari satu', n.kelas)
                   when n.ke > 1
                       then format('No. Induk "%s" sama dengan baris %s', n.ni, n.baris_pertama)
                   when n.siswa is not null and func_fold(trim(n.nama_ada)) <> func_fold(trim(n.nama))
                       then format('No. Induk "%s" sudah dipakai siswa lain: %s', n.ni,
                                   n.nama_ada)
                   when n.siswa is null
                        and exists (select 1 from tsiswa s
                                    where s.kodesekolah = p_kodesekolah and s.barcode = n.kartu)
                       then format('Kode Kartu "%s" sudah digunakan siswa lain', n.kartu)
               end as tolak
        from nilai n
    )
    select h.kode, h.baris,
           case when h.tolak is not null then 'Ditolak'
                when h.siswa is not null then 'Sudah Ada'
                else 'Baru' end,
           coalesce(h.tolak,
                    case when h.siswa is not null and h.terdaftar
                         then 'sudah terdaftar di tahun ini' end,
                    case when coalesce(trim(h.nohpwali), '') <> '' and h.hp is null
                         then format('No. HP Wali "%s" bukan nomor HP', trim(h.nohpwali)) end),
           h.kode_kelas, h.siswa, h.kartu,
           coalesce(h.hp, nullif(trim(h.nohpwali), ''))
    from hasil h;
$$;

-- Looks at every staged row of this session that is not placed yet and says what it would
-- become (hasil, alasan); a mobile number is brought to its one form. Returns the rows
-- looked at.
create or replace function func_periksa_import_siswa(p_kodesekolah bigint,
                                                     p_kodethnpelajaran bigint)
returns bigint
language plpgsql as $$
declare
    v_n bigint;
begin
    -- Looked at once (materialized: joined as it is, the planner may look at every row again
    -- for each row it updates).
    with n as materialized (
        select * from func_nilai_import_siswa(p_kodesekolah, p_kodethnpelajaran, true)
    )
    update timportsiswa t
    set hasil = n.hasil, alasan = n.alasan, nohpwali = n.nohpwali
    from n
    where t.kode = n.kode;
    get diagnostics v_n = row_count;
    return v_n;
end;
$$;

-- Places at most p_batas (all when null) of this session's staged rows still to be placed, in
-- spreadsheet order, looking at each again as it is placed: a new student of the school
-- enrolled in the year ('Dibuat'), a known student enrolled ('Didaftarkan'), or the row refused
-- with its reason ('Ditolak'). Placed and refused rows stay staged with what became of them.
-- One import of a school at a time; the rows of a call are written in three statements.
-- Returns how many rows it took.
create or replace function func_inputsiswa_from_import(p_kodesekolah bigint,
                                                       p_kodethnpelajaran bigint,
                                                       p_batas integer default null)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_n bigint;
begin
    if not exists (select 1 from tmsekolah where kode = p_kodesekolah and kode <> 0) then
        raise exception 'Sekolah % tidak ditemukan', p_kodesekolah;
    end if;
    perform pg_advisory_xact_lock(hashtext('lumbara.import.siswa'), p_kodesekolah::integer);
    with b as materialized (
        select n.kode, n.hasil, n.alasan, n.kodeskelas, n.barcode, n.nohpwali,
               -- A new student's key is taken here, once per row.
               coalesce(n.kodesiswa, case when n.hasil = 'Baru'
                                          then nextval('tsiswa_kode_seq') end) as kodesiswa,
               nullif(trim(t.noinduk), '') as ni, t.nisn, trim(t.nama) as nama, t.tmp_lahir,
               t.tgl_lahir, t.alamat, t.notelp, t.wali
        from func_nilai_import_siswa(p_kodesekolah, p_kodethnpelajaran, false, p_batas) n
        join timportsiswa t on t.kode = n.kode
    ),
    baru as (
        insert into tsiswa (kode, kodesekolah, barcode, noinduk, nisn, nama, tmp_lahir,
                            tgl_lahir, alamat, notelp, wali, nohpwali)
        select b.kodesiswa, p_kodesekolah, b.barcode, b.ni, b.nisn, b.nama, b.tmp_lahir,
               b.tgl_lahir, b.alamat, b.notelp, b.wali, b.nohpwali
        from b
        where b.hasil = 'Baru'
    ),
    -- Enrolled once per year: a student already in the year keeps his enrolment.
    daftar as (
        insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas)
        select nextval('tperiode_kode_seq'), p_kodethnpelajaran, p_kodesekolah, b.kodesiswa,
               b.kodeskelas
        from b
        where b.hasil <> 'Ditolak'
        on conflict (kodesiswa, kodethnpelajaran, kodesekolah) do nothing
    )
    update timportsiswasesi s
    set hasil = case b.hasil when 'Ditolak' then 'Ditolak'
                             when 'Baru' then 'Dibuat'
                             else 'Didaftarkan' end,
        alasan = b.alasan,
        nohpwali = b.nohpwali
    from b
    where s.kode = b.kode;
    get diagnostics v_n = row_count;
    return v_n;
end;
$$;

-- Teachers, the same way: the staff number (NIP) names a teacher of the school; the first row
-- of a number counts, a later one is refused. A row without a number makes a teacher without
-- one, as before.
create or replace function func_nilai_import_guru(p_kodesekolah bigint, p_semua boolean,
                                                  p_batas integer default null)
returns table (kode bigint, baris integer, hasil text, alasan text, kodeguru bigint,
               nip text, barcode text)
language sql stable as $$
    with staged as (
        select t.*,
               nullif(trim(coalesce(t.nip, '')), '') as ni,
               first_value(t.baris) over w as baris_pertama,
               row_number() over w as ke
        from timportguru t
        window w as (partition by nullif(trim(coalesce(t.nip, '')), '')
                     order by t.baris nulls last, t.kode)
    ),
    wanted as materialized (
        select * from staged s
        where coalesce(s.hasil, '') not in ('Dibuat', 'Sudah Terdaftar')
          and (p_semua or coalesce(s.hasil, '') <> 'Ditolak')
        order by s.baris nulls last, s.kode
        limit p_batas
    ),
    nilai as (
        select w.*, ada.kode as guru, ada.nama as nama_ada,
               coalesce(nullif(trim(w.barcode), ''), w.ni, '') as kartu
        from wanted w
        left join lateral (select g.kode, g.nama from tguru g
                           where g.kodesekolah = p_kodesekolah and g.kode <> 0 and g.nip = w.ni
                           order by g.kode limit 1) ada on true
    ),
    hasil as (
        select n.*,
               case
                   when n.tgl_lahir_teks is not null
                       then format('Tgl Lahir "%s" bukan tanggal', n.tgl_lahir_teks)
                   when coalesce(trim(n.nama), '') = '' then 'Nama kosong'
                   when n.ni is not null and n.ke > 1
                       then format('NIP "%s" sama dengan baris %s', n.ni, n.baris_pertama)
                   when n.guru is not null and func_fold(trim(n.nama_ada)) <> func_fold(trim(n.nama))
                       then format('NIP "%s" sudah dipakai guru lain: %s', n.ni, n.nama_ada)
                   when n.guru is null and n.kartu <> ''
                        and exists (select 1 from tguru g
                                    where g.kodesekolah = p_kodesekolah and g.kode <> 0
                                      and g.barcode = n.kartu)
                       then format('Kode Kartu "%s" sudah digunakan guru lain', n.kartu)
               end as tolak
        from nilai n
    )
    select h.kode, h.baris,
           case when h.tolak is not null then 'Ditolak'
                when h.guru is not null then 'Sudah Ada'
                else 'Baru' end,
           h.tolak, h.guru, h.ni, h.kartu
    from hasil h;
$$;

create or replace function func_periksa_import_guru(p_kodesekolah bigint)
returns bigint
language plpgsql as $$
declare
    v_n bigint;
begin
    with n as materialized (select * from func_nilai_import_guru(p_kodesekolah, true))
    update timportguru t
    set hasil = n.hasil, alasan = n.alasan
    from n
    where t.kode = n.kode;
    get diagnostics v_n = row_count;
    return v_n;
end;
$$;

-- Places at most p_batas of this session's staged teacher rows still to be placed: a new active
-- teacher ('Dibuat'), a teacher the school has under that number kept as he is
-- ('Sudah Terdaftar'),
-- or the row refused ('Ditolak'); every row stays staged with what became of it. The academic
-- year is part of the call as the client has always made it; a teacher belongs to no year.
create or replace function func_inputguru_from_import(p_kodesekolah bigint,
                                                      p_kodethnpelajaran bigint,
                                                      p_batas integer default null)
returns bigint
language plpgsql as $$
declare
    r record;
    v_n bigint := 0;
begin
    if not exists (select 1 from tmsekolah where kode = p_kodesekolah and kode <> 0) then
        raise exception 'Sekolah % tidak ditemukan', p_kodesekolah;
    end if;
    perform pg_advisory_xact_lock(hashtext('lumbara.import.guru'), p_kodesekolah::integer);
    for r in
        select n.*, t.nuptk, t.nama, t.tmp_lahir, t.tgl_lahir, t.alamat
        from func_nilai_import_guru(p_kodesekolah, false, p_batas) n
        join timportguru t on t.kode = n.kode
        order by n.baris nulls last, n.kode
    loop
        if r.hasil = 'Baru' then
            insert into tguru (kode, kodesekolah, barcode, nip, nuptk, nama, tmp_lahir, tgl_lahir,
                               alamat, kodejabatan, isaktif)
            values (nextval('tguru_kode_seq'), p_kodesekolah, r.barcode, r.nip, trim(r.nuptk),
                    trim(r.nama), trim(r.tmp_lahir), r.tgl_lahir, r.alamat, 0, true);
            update timportguru set hasil = 'Dibuat', alasan = null where kode = r.kode;
        elsif r.hasil = 'Sudah Ada' then
            update timportguru set hasil = 'Sudah Terdaftar', alasan = null where kode = r.kode;
        else
            update timportguru set hasil = 'Ditolak', alasan = r.alasan where kode = r.kode;
        end if;
        v_n := v_n + 1;
    end loop;
    return v_n;
end;
$$;
