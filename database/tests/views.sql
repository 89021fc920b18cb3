-- What the shared views compute, on a small fixture.
begin;
select no_plan();

insert into tidentitas (kode, nama, kota) values (1, 'Yayasan Uji', 'Sleman')
    on conflict (kode) do update set nama = excluded.nama, kota = excluded.kota;
insert into tmsekolah (kode, sekolah, kodeyayasan, kota) values (1, 'SMA Uji', 1, 'Sleman'), (2, 'SMP Uji', 1, 'Bantul');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027'), (2, '2027/2028');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X');
insert into tmjurusan (kode, kodesekolah, jurusan) values (1, 1, 'IPA');
insert into tmruang (kode, kodesekolah, ruang) values (1, 1, '2');
insert into tguru (kode, kodesekolah, nama) values (1, 1, 'Bu Wali');
insert into tskelas (kode, kodesekolah, kodekelas, kodejurusan, koderuang, kodeguru) values
    (1, 1, 1, 1, 1, 1), (2, 1, 1, 0, 0, 0);
insert into tmdapur (kode, kodesekolah, dapur) values (1, 1, 'Dapur Putra');
insert into tmstatus (kode, status, warna) values (1, 'Yatim', 'clYellow');
-- The kitchen is kept per enrolment; tsiswa.kodedapur is an older copy that disagrees here.
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama, kodestatus, wali, nohpwali, kodedapur) values
    (1, 1, 'B1', 'N1', 'Ani', 1, 'Pak Ani', '0811', 0),
    (2, 1, 'B2', 'N2', 'Budi', 0, 'Pak Budi', '0812', 1);
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, kodedapur) values
    (1, 1, 1, 1, 1, 1), (2, 1, 1, 2, 2, 0);
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, isaktif, isalumni) values
    (3, 2, 1, 1, 1, false, true);

-- Class labels and the homeroom teacher.
select results_eq('select kode, skelas, walikelas::text, sekolah::text from qrkelas order by kode',
                  $$values (0::bigint, '-', '-', '-'), (1, 'X IPA 2', 'Bu Wali', 'SMA Uji'), (2, 'X', '-', 'SMA Uji')$$,
                  'class labels, row 0 and homeroom teachers');

-- Students by enrolment; alumni rows are not students of their year.
select results_eq('select kode, nama::text, skelas, sekolah::text, kodewali from qrdaftarsiswa where kode <> 0 order by kode',
                  $$values (1::bigint, 'Ani', 'X IPA 2', 'SMA Uji', 1::bigint), (2, 'Budi', 'X', 'SMA Uji', 0)$$,
                  'student list by enrolment');
select results_eq($$select nama::text from qrdaftarsiswa where kodesekolah = 1 and kodethnpelajaran = 1 and barcode = 'B2'$$,
                  array['Budi'], 'a card code finds one student of the school and year');
select results_eq('select count(*)::int from qrdaftarsiswa where kodethnpelajaran = 2', array[0],
                  'an alumni enrolment is not listed');
select results_eq('select dapur::text, status::text, warna::text, wali::text, nohpwali::text from qrdaftarsiswa2 where kode = 1',
                  $$values ('Dapur Putra', 'Yatim', 'clYellow', 'Pak Ani', '0811')$$, 'the desk view');
select results_eq('select kode, status::text, kamar::text, dapur::text, kodekamar, kodedapur from qrdaftarsiswalengkap where kode in (1, 2) order by kode',
                  $$values (1::bigint, 'Yatim', '-', 'Dapur Putra', 0::bigint, 1::bigint), (2, '-', '-', '-', 0, 0)$$,
                  'the full list shows the kitchen of the enrolment; no kitchen and no room read as row 0');
select results_eq($$select count(*)::int from qrdaftarsiswalengkap where kodethnpelajaran = 1 and kodesekolah = 1 and kodedapur = 0$$,
                  array[1], 'the kitchen assignment''s list of students without a kitchen');

-- Letterhead by school name, with the foundation.
select results_eq($$select namayayasan::text, sekolah::text, kota::text from qrkop where sekolah = 'SMP Uji'$$,
                  $$values ('Yayasan Uji', 'SMP Uji', 'Bantul')$$, 'letterhead of one school');

-- Payment catalogue, fee table and obligations.
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, kodesekolah, isdapur) values
    (1, 4101, 'SPP', true, false, false, false, 1, false),
    (2, 4102, 'Gedung', false, true, false, false, 1, false),
    (3, 4104, 'Seragam', false, false, true, false, 1, false),
    (4, 4106, 'Infaq', false, false, false, true, 1, false);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values
    (1, '1', 'Baju', 1), (2, '2', 'Sepatu', 1), (3, '3', 'Masjid', 1);
insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, kodejenispembayaran, kodeuraianpembayaran, besar) values
    (1, 1, 1, 1, 1, 0, 300000), (1, 1, 1, 1, 2, 0, 2000000),
    (1, 1, 1, 1, 3, 1, 150000), (1, 1, 1, 1, 3, 2, 200000), (1, 1, 1, 1, 4, 3, 0);

select results_eq($$select kodeuraianpembayaran, uraianpembayaran::text from qruraianlook
                    where kodeuraianpembayaran = 0 or (kodesekolah = 1 and kodethnpelajaran = 1 and kodejenispembayaran = 3)
                    order by kodeuraianpembayaran$$,
                  $$values (0::bigint, '-'), (1, 'Baju'), (2, 'Sepatu')$$, 'items of a payment type plus item 0');

insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan, total)
select 1, 1, 1, b, 1, 0, 300000, 50000, 250000 from generate_series(1, 12) b;
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan, total) values
    (1, 1, 1, 0, 2, 0, 2000000, 0, 2000000),
    (1, 1, 1, 0, 3, 1, 150000, 0, 150000),
    (1, 1, 1, 0, 3, 2, 200000, 0, 200000),
    (1, 1, 2, 0, 2, 0, 2000000, 0, 2000000);

-- Two payments of Ani on one day under transaction numbers 1 and 2, one the day after, and a
-- cash-book entry on the same day (ke 0, no student).
insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi) values
    (1, 1, 1, 1, 0, 1, '2026-07-10', 'K1'),
    (2, 1, 1, 1, 0, 2, '2026-07-10', 'K2'),
    (3, 1, 1, 1, 0, 1, '2026-07-11', 'K3'),
    (4, 1, 1, 0, 0, 0, '2026-07-10', '');
insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, kodebulan, kodeuraianpembayaran, koderoot, angsuranke, total, ket1, ketsms) values
    (1, 1, 1, 1, 0, 4101, 0, 250000, 'SPP Bulan Juli', 'SPP Juli'),
    (2, 1, 1, 2, 0, 4101, 0, 100000, 'SPP Bulan Agustus', 'SPP Agt'),
    (3, 2, 2, 0, 0, 4102, 1, 500000, 'Gedung Angsuran Ke-1', 'Gedung 1'),
    (4, 3, 2, 0, 0, 4102, 2, 700000, 'Gedung Angsuran Ke-2', 'Gedung 2'),
    (5, 3, 3, 0, 1, 4104, 1, 150000, 'Seragam Baju', 'Baju'),
    (6, 3, 3, 0, 2, 4104, 1, 50000, 'Seragam Sepatu', 'Sepatu'),
    (7, 3, 4, 0, 3, 4106, 1, 25000, 'Infaq Masjid', 'Infaq');
insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, kodebulan, koderoot, total, ket3, ispembayaran, ismasuk) values
    (8, 4, 0, 0, 4201, 900000, 'Sewa aula', false, true);

select results_eq($$select ke, kodemtransaksi from qrviewpembayaran
                    where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and tgl = '2026-07-10'
                    order by ke, kodejenispembayaran, kodebulan$$,
                  $$values (1::bigint, 1::bigint), (1, 1), (2, 2)$$,
                  'two receipts of one day are headers with ke 1 and 2; the cash entry is not listed');
select results_eq($$select count(*)::int from qrviewpembayaran where kodeperiode = 0 or ke = 0$$, array[0],
                  'no payment window finds the cash-book header');
select results_eq($$select kode, ket1, total from qrviewpembayaran
                    where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and ke = 1 and tgl = '2026-07-10'
                    order by kodejenispembayaran, kodebulan$$,
                  $$values (1::bigint, 'SPP Bulan Juli', 250000::float8), (1, 'SPP Bulan Agustus', 100000)$$,
                  'the desk lists the lines of one receipt, kode is the header');

select results_eq('select kodebulan from qrviewbulanan where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 1 order by kodebulan',
                  array[1::bigint, 2], 'paid months');
select results_eq('select count(kodejenispembayaran)::int + 1 from qrviewangsuran where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 2',
                  array[3], 'the next installment is the third');
select results_eq('select count(kodeuraianpembayaran)::int + 1 from qrviewperitem where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 3 and kodeuraianpembayaran = 2',
                  array[2], 'the next part payment of an item');
select results_eq('select count(kodeuraianpembayaran)::int + 1 from qrviewperitem where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 4 and kodeuraianpembayaran = 3',
                  array[2], 'voluntary lines are numbered from the same view');
select results_eq('select total from qrviewsukarela where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 4 and kodeuraianpembayaran = 3',
                  array[25000::float8], 'voluntary lines');

-- Remainders: obligations' total less what was posted for the same period, type and month.
select results_eq($$select kodebulan, tagihan, sisa from qrsisapembayaranbulanan
                    where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 1 and kodebulan in (1, 2, 3)
                    order by kodebulan$$,
                  $$values (1::bigint, 250000::float8, 0::float8), (2, 250000, 150000), (3, 250000, 250000)$$,
                  'monthly remainders after a full and a part payment');
select results_eq($$select tagihan, sisa from qrsisapembayaranbulanan
                    where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 2 and kodebulan = 0$$,
                  $$values (2000000::float8, 800000::float8)$$, 'installment remainder, found with kodebulan=0');
select results_eq($$select sisa from qrsisapembayaranbulanan
                    where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 2 and kodejenispembayaran = 2 and kodebulan = 0$$,
                  array[2000000::float8], 'another student''s payments do not count');
select results_eq($$select kodeuraianpembayaran, sisa from qrsisapembayaranperitem
                    where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 3 and kodebulan = 0
                    order by kodeuraianpembayaran$$,
                  $$values (1::bigint, 0::float8), (2, 150000::float8)$$, 'per-item remainders');
select results_eq('select count(*)::int from qrsisapembayaranbulanan where kodejenispembayaran = 3', array[0],
                  'per-item types have no monthly remainder rows');

-- Receipt totals.
select results_eq($$select ke, total from qrtotalpembayaran where kodeperiode = 1 and tgl = '2026-07-10' order by ke$$,
                  $$values (1::bigint, 350000::float8), (2, 500000)$$, 'receipt totals');

-- Deleting a row still in use fails with the server's message.
select throws_ok('delete from tmkelas where kode = 1', '23503', null, 'a class in use cannot be deleted');
select throws_ok('delete from tsiswa where kode = 1', '23503', null, 'an enrolled student cannot be deleted');
select throws_ok('delete from tmjenispembayaran where kode = 1', '23503', null, 'a payment type in use cannot be deleted');
select throws_ok($$insert into tperiode (kodethnpelajaran, kodesekolah, kodesiswa) values (1, 1, 1)$$, '23505', null,
                 'one enrolment per student and year');

select * from finish();
rollback;
