-- Promotion and graduation go into a real academic year after the current one and a real class
-- of the school; a student already enrolled in the target year is reported, and his enrolment
-- stays in the list, unmarked.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'SMP Lain');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2025/2026'), (2, '2026/2027'), (3, '2027/2028');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X'), (2, 1, 'XI'), (3, 2, 'VII');
insert into tskelas (kode, kodesekolah, kodekelas) values (1, 1, 1), (2, 1, 2), (3, 2, 3);
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '26.001', 'Ani'), (2, 1, 'K2', '26.002', 'Budi'), (3, 1, 'K3', '26.003', 'Citra'),
    (4, 1, 'K4', '26.004', 'Dedi');
-- Four students of X in 2026/2027, all ticked but Dedi; Budi is already in XI of 2027/2028.
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, ispilih) values
    (1, 2, 1, 1, 1, true), (2, 2, 1, 2, 1, true), (3, 2, 1, 3, 1, true), (4, 2, 1, 4, 1, false),
    (5, 3, 1, 2, 2, false);
select func_sync_kode_seq('tperiode');
create function pg_temp.run(thn bigint, kelas bigint, alumni boolean) returns setof text language sql as
$$ select kodeperiode || ':' || hasil from func_naik_kelas(1, 2, thn, kelas, alumni, array[1, 2, 3, 4]::bigint[]) $$;

select throws_ok($$select pg_temp.run(0, 2, false)$$, 'P0001', 'Pilih Dahulu Thn Pelajaran', 'the year "-"');
select throws_ok($$select pg_temp.run(99, 2, false)$$, 'P0001', 'Pilih Dahulu Thn Pelajaran', 'a year that does not exist');
select throws_ok($$select pg_temp.run(1, 2, false)$$, 'P0001', 'Tahun pelajaran tujuan harus sesudah tahun pelajaran sekarang', 'a past year');
select throws_ok($$select pg_temp.run(2, 2, false)$$, 'P0001', 'Tahun pelajaran tujuan harus sesudah tahun pelajaran sekarang', 'the current year');
select throws_ok($$select pg_temp.run(1, null, true)$$, 'P0001', 'Tahun pelajaran tujuan harus sesudah tahun pelajaran sekarang', 'graduating into a past year');
select throws_ok($$select pg_temp.run(3, 0, false)$$, 'P0001', 'Pilih Dahulu Kelas Baru', 'the class "-"');
select throws_ok($$select pg_temp.run(3, 3, false)$$, 'P0001', 'Pilih Dahulu Kelas Baru', 'a class of another school');
select is((select count(*) from tperiode where kode > 5), 0::bigint, 'no refused run made an enrolment');
select is((select count(*) from tperiode where ispost), 0::bigint, 'nor marked one');

select results_eq($$select pg_temp.run(3, 2, false)$$,
                  $$values ('1:dipindah'), ('2:sudah terdaftar'), ('3:dipindah')$$,
                  'Ani and Citra move; Budi is reported; Dedi was not ticked');
select results_eq($$select kodesiswa, kodethnpelajaran, kodeskelas, isaktif, isalumni from tperiode where kode > 5 order by kode$$,
                  $$values (1::bigint, 3::bigint, 2::bigint, true, false), (3, 3, 2, true, false)$$,
                  'two active enrolments in XI of 2027/2028');
select results_eq($$select kode from tperiode where ispost order by kode$$, $$values (1::bigint), (3)$$,
                  'only the moved enrolments are marked; Budi''s stays in the list');
select results_eq($$select pg_temp.run(3, 2, false)$$, $$values ('2:sudah terdaftar')$$,
                  'a second run moves nobody twice');

-- Graduation: alumni enrolments in the student's own class.
update tperiode set ispilih = true where kode = 4;
select results_eq($$select pg_temp.run(3, null, true)$$,
                  $$values ('2:sudah terdaftar'), ('4:dipindah')$$, 'Dedi graduates');
select results_eq($$select kodeskelas, isaktif, isalumni from tperiode where kodesiswa = 4 and kodethnpelajaran = 3$$,
                  $$values (1::bigint, false, true)$$, 'as an alumnus of his class');

select * from finish();
rollback;
