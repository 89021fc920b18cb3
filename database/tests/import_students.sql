-- Students from the stage, as the import window sends it: rows staged through the view, looked
-- at, then placed in batches.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X');
insert into tskelas (kode, kodesekolah, kodekelas) values (1, 1, 1);
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, '900', '900', 'Lama'), (2, 1, 'K-1', '800', 'Pemilik Kartu');
select setval('tsiswa_kode_seq', 2);
select func_sesi_import() is not null;
-- Another workstation's row.
insert into timportsiswasesi (sesi, baris, noinduk, nama, kelas) values ('lain', 4, '555', 'X', 'X');

insert into timportsiswa (baris, noinduk, nisn, nama, kelas, nohpwali, tgl_lahir_teks) values
    (4, '100', '0087003571', 'Ani', 'X', '81234500003', null),
    (5, '100', null, 'Ani Dua', 'X', null, null),
    (6, '900', null, ' lama ', 'x', '0274 889', null),
    (7, '901', null, 'Yudi', 'Y', null, null),
    (8, null, null, 'Tanpa Nomor', 'X', null, null),
    (9, '902', null, 'Kiki', 'X', null, '31/02/2010'),
    (10, '800', null, 'Beda', 'X', null, null),
    (11, 'K-1', null, 'Kartu Baru', 'X', null, null),
    (12, '903', null, '  ', 'X', '+62 812-3450-0005', null);
select is(func_periksa_import_siswa(1, 1), 9::bigint, 'every row of this session looked at');
select results_eq(
    $$select baris, hasil, alasan, nohpwali from timportsiswa order by baris$$,
    $$values (4, 'Baru', null::text, '081234500003'::varchar),
             (5, 'Ditolak', 'No. Induk "100" sama dengan baris 4', null),
             (6, 'Sudah Ada', 'No. HP Wali "0274 889" bukan nomor HP', '0274 889'),
             (7, 'Ditolak', 'Kelas "Y" tidak ditemukan', null),
             (8, 'Ditolak', 'No. Induk kosong', null),
             (9, 'Ditolak', 'Tgl Lahir "31/02/2010" bukan tanggal', null),
             (10, 'Ditolak', 'No. Induk "800" sudah dipakai siswa lain: Pemilik Kartu', null),
             (11, 'Ditolak', 'Kode Kartu "K-1" sudah digunakan siswa lain', null),
             (12, 'Ditolak', 'Nama kosong', '081234500005')$$,
    'each row: new, known, or refused with its reason; mobile numbers in one form');

-- Placed in batches of one, as the window's loop does with its batch.
select is(func_inputsiswa_from_import(1, 1, 1), 1::bigint, 'a batch takes its rows');
select is(func_inputsiswa_from_import(1, 1, 1), 1::bigint, 'and the next');
select is(func_inputsiswa_from_import(1, 1, 1), 0::bigint, 'refused rows are not taken again');
select results_eq(
    $$select baris, hasil from timportsiswa where hasil <> 'Ditolak' order by baris$$,
    $$values (4, 'Dibuat'), (6, 'Didaftarkan')$$, 'created and enrolled');
select is((select count(*) from tsiswa where noinduk = '100'), 1::bigint,
          'the number twice is one student');
select is((select nisn || ' ' || nohpwali || ' ' || barcode from tsiswa where noinduk = '100'),
          '0087003571 081234500003 100', 'as the sheet showed it, the card code his number');
select is((select count(*) from tperiode where kodethnpelajaran = 1), 2::bigint,
          'both enrolled in the year');
select is((select count(*) from tsiswa where kode <> 0 and (noinduk in ('901', '902', '903') or nama = 'Beda'
                                          or coalesce(noinduk, '') = '')),
          0::bigint, 'no refused row became a student');
select is((select count(*) from timportsiswasesi where sesi = 'lain' and hasil is null), 1::bigint,
          'another workstation''s row is untouched');
select throws_ok($$select func_inputsiswa_from_import(0, 1)$$, 'P0001', null,
                 'row 0 is no school to import into');

-- What became of a row is the server's to say. On a staff member's role (the suite's login stays
-- the session, so rights checks pass), the window's own statement stages a row; the same
-- statement with an outcome added, or an outcome changed afterwards, is refused.
create role uji_staf_import;
grant lumbara_staff to uji_staf_import;
grant uji_staf_import to current_user;
set local role uji_staf_import;
select lives_ok($$insert into timportsiswa (baris, noinduk, nama, kelas) values (30, '990', 'Staf', 'X')$$,
                'a staff member stages a row as the window does');
select throws_ok($$insert into timportsiswa (baris, noinduk, nama, kelas, hasil, alasan) values (31, '991', 'Palsu', 'X', 'Baru', null)$$,
                 '42501', null, 'a row staged with an outcome is refused');
select throws_ok($$update timportsiswa set hasil = 'Baru', alasan = null where baris = 7$$,
                 '42501', null, 'an outcome changed by a workstation is refused');
select throws_ok($$insert into timportguru (baris, nip, nama, hasil) values (31, '991', 'Palsu', 'Baru')$$,
                 '42501', null, 'a teacher''s row staged with an outcome is refused');
reset role;
select is((select hasil || ' ' || alasan from timportsiswa where baris = 7), 'Ditolak Kelas "Y" tidak ditemukan',
          'the refused row keeps the server''s outcome');

select * from finish();
rollback;
