-- The month a student left, and kitchens, as the transfer and kitchen windows write them.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X');
insert into tskelas (kode, kodesekolah, kodekelas) values (1, 1, 1);
insert into tmdapur (kode, kodesekolah, dapur) values (1, 1, 'Dapur Putra');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'A', 'A', 'Ani'), (2, 1, 'B', 'B', 'Budi'), (3, 1, 'C', 'C', 'Citra');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) values
    (1, 1, 1, 1, 1), (2, 1, 1, 2, 1), (3, 1, 1, 3, 1);
select min(kode) as desember from tmbulan where kode <> 0 and idbulan = 12 \gset

-- "Input Siswa Mutasi": the enrolment switched off with the month the user gave.
update tperiode set isaktif = false, kodebulanmutasi = :desember where kode = 1;
select is((select kodebulanmutasi from tperiode where kode = 1), :desember::bigint,
          'the month given is kept, whatever the month of today');
select is((select statusmutasi::text from qrdaftarsiswalengkap where kode = 1),
          'Mutasi ' || (select bulan from tmbulan where kode = :desember),
          'and the student lists mark him');
select throws_ok($$update tperiode set isaktif = false, kodebulanmutasi = 999 where kode = 2$$,
                 '23503', null, 'a month that does not exist is refused');
update tperiode set isaktif = true where kode = 1;
select is((select kodebulanmutasi from tperiode where kode = 1), 0::bigint,
          'switched on again, he has no month');

-- "Setting Dapur": "Masukkan Semua" as the window sends it, for a list shown before one left.
update tperiode set isaktif = false where kode = 3;
update tperiode set kodedapur = 1
where kode = any('{1,2,3}'::bigint[]) and kodesekolah = 1 and kodedapur = 0 and isaktif;
select results_eq($$select kode, kodedapur from tperiode where kode <> 0 order by kode$$,
                  $$values (1::bigint, 1::bigint), (2, 1), (3, 0)$$,
                  'the students listed get the kitchen, the one who left does not');
select throws_ok($$update tperiode set kodedapur = 1 where kode = 3$$, '23514',
                 'Siswa sudah mutasi: tidak dapat diberi dapur',
                 'a statement without the window''s condition is refused by the database');
update tperiode set isaktif = false where kode = 2;
select is((select kodedapur from tperiode where kode = 2), 1::bigint,
          'one who leaves keeps the kitchen row he had');
select is((select statusmutasi::text from qrdaftarsiswalengkap where kode = 2), 'Mutasi' ||
          coalesce(' ' || nullif((select b.bulan from tmbulan b where b.kode =
                                  (select kodebulanmutasi from tperiode where kode = 2)), '-'), ''),
          'and is marked');

select * from finish();
rollback;
