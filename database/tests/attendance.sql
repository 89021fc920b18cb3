-- Teachers from the staged workbook rows, attendance rows and the monthly recap.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'SMP Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2025/2026'), (2, '2026/2027');
insert into tguru (kode, kodesekolah, barcode, nip, nama) values
    (1, 1, 'G1', '111', 'Ani'), (2, 1, 'G2', '222', 'Budi'), (3, 2, 'G1', '333', 'Citra');
select setval('tguru_kode_seq', 3);

-- Attendance: one row per teacher and day ---------------------------------------------------------
insert into tabsensiguru (kodeguru, kodesekolah, kodethnpelajaran, tgl, masuk, s, i, a) values
    (1, 1, 2, '2026-11-02', 1, 0, 0, 0);
select throws_ok($$insert into tabsensiguru (kodeguru, kodesekolah, kodethnpelajaran, tgl, masuk)
                   values (1, 1, 2, '2026-11-02', 1)$$,
                 '23505', null, 'a second row for one teacher and day is refused');
select lives_ok($$insert into tabsensiguru (kodeguru, kodesekolah, kodethnpelajaran, tgl, masuk)
                  values (2, 1, 2, '2026-11-02', 1)$$, 'another teacher on that day is a row of his own');
select lives_ok($$insert into tabsensiguru (kodeguru, kodesekolah, kodethnpelajaran, tgl, masuk, jam_masuk)
                  values (1, 1, 2, '2026-11-02', 1, '06:45')
                  on conflict (kodeguru, tgl) do update set jam_keluar = '14:10'$$,
                'a reader writes the leaving time onto the day''s row');
select is((select jam_keluar from tabsensiguru where kodeguru = 1 and tgl = '2026-11-02'), '14:10',
          'onto the one row of that day');

-- The recap: a code per day, each in its own day's column, one row per year and month -----------
insert into tabsensiguru (kodeguru, kodesekolah, kodethnpelajaran, tgl, masuk, s, i, a) values
    (1, 1, 2, '2026-11-03', 0, 1, 0, 0),
    (1, 1, 2, '2026-11-04', 0, 0, 1, 0),
    (1, 1, 2, '2026-11-05', 0, 0, 0, 1),
    (1, 1, 2, '2026-11-06', 0, 0, 0, 0),
    (1, 1, 2, '2026-10-31', 1, 0, 0, 0),
    (1, 1, 1, '2025-11-30', 0, 1, 0, 0);

select results_eq(
    $$select tgl1, tgl2, tgl3, tgl4, tgl5, tgl6, tgl7, tgl30 from qrrekapabsensiguru
      where kodeguru = 1 and kodethnpelajaran = 2 and kodebulan = 11$$,
    $$values (null::int, 1, 2, 3, 4, 0, null::int, null::int)$$,
    'present 1, sick 2, leave 3, absent 4, a row without a mark 0, no row blank');
select results_eq(
    $$select tgl30, tgl31 from qrrekapabsensiguru where kodeguru = 1 and kodebulan = 10$$,
    $$values (null::int, 1)$$, 'the 31st sits in the 31st column');
select results_eq(
    $$select kodethnpelajaran, tgl30 from qrrekapabsensiguru where kodeguru = 1 and kodebulan = 11
      order by kodethnpelajaran$$,
    $$values (1::bigint, 2), (2::bigint, null::int)$$,
    'November of two academic years are two rows, each with its own days');
select is((select count(*) from qrrekapabsensiguru
           where kodeguru = 1 and kodebulan = 11 and kodethnpelajaran = 2), 1::bigint,
          'one row per teacher, year and month');

-- Teachers from the stage ------------------------------------------------------------------------
-- This session's rows (through the view) and a row staged by another workstation.
insert into timportgurusesi (sesi, baris, nip, nama) values ('lain', 4, '999', 'Orang Lain');
insert into timportguru (baris, barcode, nip, nuptk, nama, tmp_lahir, tgl_lahir, alamat) values
    (4, null, ' 444 ', '9001', ' Dedi ', 'Sleman', '1980-05-01', 'Jl. Mawar'),
    (5, '  K55  ', '555', '9002', 'Eka', null, null, null),
    (6, null, '111', '9003', 'Ani Lagi', null, null, null),
    (7, null, null, null, 'Fajar', null, null, null);
select is((select count(*) from timportguru), 4::bigint, 'the session sees its own four rows');

select is(func_inputguru_from_import(1, 2), 4::bigint, 'four rows placed');
select results_eq(
    $$select barcode, nip, nuptk, nama, tmp_lahir, tgl_lahir, isaktif from tguru
      where kodesekolah = 1 and kode > 3 order by kode$$,
    $$values ('444'::varchar, '444'::varchar, '9001'::varchar, 'Dedi'::varchar, 'Sleman'::varchar,
              '1980-05-01'::date, true),
             ('K55', '555', '9002', 'Eka', null, null, true),
             ('', null, null, 'Fajar', null, null, true)$$,
    'each row a teacher of the school, card code without blanks (the staff number when none)');
select is((select count(*) from tguru where nip = '111'), 1::bigint,
          'a staff number the school has already is not a second teacher');
select results_eq(
    $$select baris, hasil, alasan from timportguru order by baris$$,
    $$values (4, 'Dibuat', null::text), (5, 'Dibuat', null),
             (6, 'Ditolak', 'NIP "111" sudah dipakai guru lain: Ani'), (7, 'Dibuat', null)$$,
    'every row stays staged with what became of it: created, or refused with its reason');
select is((select count(*) from timportgurusesi where sesi = 'lain'), 1::bigint,
          'another workstation''s rows stay staged and are not placed');
select is(func_inputguru_from_import(1, 2), 0::bigint, 'a second call takes nothing again');

-- A row that cannot be placed is refused with its reason; the others are placed.
delete from timportguru;
insert into timportguru (baris, nip, nama) values (4, '666', 'Gita'), (5, '777', 'Hadi'),
    (8, '222', ' budi ');
insert into timportguru (baris, barcode, nip, nama) values (6, 'G2', '888', 'Indra');
insert into timportguru (baris, nip, nama) values (7, '666', 'Gita Dua');
insert into timportguru (baris, nama, tgl_lahir_teks) values (9, 'Joko', '31/02/1980');
insert into timportguru (baris, nip, nama) values (3, '123', '  ');
select is(func_periksa_import_guru(1), 7::bigint, 'every staged row looked at');
select results_eq(
    $$select baris, hasil, alasan from timportguru order by baris$$,
    $$values (3, 'Ditolak', 'Nama kosong'), (4, 'Baru', null::text), (5, 'Baru', null),
             (6, 'Ditolak', 'Kode Kartu "G2" sudah digunakan guru lain'),
             (7, 'Ditolak', 'NIP "666" sama dengan baris 4'), (8, 'Sudah Ada', null),
             (9, 'Ditolak', 'Tgl Lahir "31/02/1980" bukan tanggal')$$,
    'what each row would become, before anything is placed');
select is(func_inputguru_from_import(1, 2), 3::bigint, 'the rows that can be placed are taken');
select results_eq(
    $$select baris, hasil from timportguru order by baris$$,
    $$values (3, 'Ditolak'), (4, 'Dibuat'), (5, 'Dibuat'), (6, 'Ditolak'), (7, 'Ditolak'),
             (8, 'Sudah Terdaftar'), (9, 'Ditolak')$$,
    'placed, kept (a known staff number, the name folded) or refused');
select is((select count(*) from tguru where nip in ('666', '777')), 2::bigint,
          'the good rows are teachers');
select is((select count(*) from tguru where nip in ('888', '123') or nama = 'Joko'), 0::bigint,
          'the refused ones are not');
select throws_ok($$select func_inputguru_from_import(0, 2)$$, 'P0001', null,
                 'row 0 is no school to import into');

select * from finish();
rollback;
