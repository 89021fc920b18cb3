-- Obligations cannot be made wrong: discounts within the bill and never below what was paid,
-- no obligation with payments deleted, whole finite amounts, and the bulk change of amounts
-- (counted first, only what was chosen, paid months only when asked).
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'SMP Lain');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X'), (2, 1, 'XI');
insert into tmjurusan (kode, kodesekolah, jurusan) values (1, 1, 'IPA'), (2, 1, 'IPS');
insert into tskelas (kode, kodesekolah, kodekelas, kodejurusan) values (1, 1, 1, 1), (2, 1, 1, 2), (3, 1, 2, 1);
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '26.001', 'Ani'), (2, 1, 'K2', '26.002', 'Budi'), (3, 1, 'K3', '26.003', 'Citra');
-- Ani in X IPA, Budi in X IPS, Citra in XI IPA.
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) values
    (1, 1, 1, 1, 1), (2, 1, 1, 2, 2), (3, 1, 1, 3, 3);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, isdapur, kodesekolah) values
    (1, 0, 'SPP', true, false, false, false, false, 1),
    (2, 0, 'Uang Makan', true, false, false, false, true, 1),
    (4, 0, 'Buku dan Seragam', false, false, true, false, false, 1);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values
    (1, '1', 'Seragam', 1), (2, '2', 'Buku Paket', 1);
-- SPP 350,000 for July and August; the kitchen fee 300,000 in July; Seragam 500,000 and
-- Buku Paket 12,000,000 (a class set) for each student.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar)
select 1, 1, p, b, 1, 0, 350000 from generate_series(1, 3) p, generate_series(1, 2) b
union all select 1, 1, p, 1, 2, 0, 300000 from generate_series(1, 3) p
union all select 1, 1, p, 0, 4, 1, 500000 from generate_series(1, 3) p
union all select 1, 1, p, 0, 4, 2, 12000000 from generate_series(1, 3) p;

create function pg_temp.ob(p bigint, t bigint, b bigint, i bigint default 0) returns bigint language sql as
$$ select kode from tspembayaranpersiswa where kodeperiode = p and kodejenispembayaran = t and kodebulan = b and kodeuraianpembayaran = i $$;

-- Discounts, as the discount cell posts them (an update of potongan by the row's key) --------
select throws_ok($$update tspembayaranpersiswa set potongan = 500000 where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', 'Potongan Rp500.000 melebihi besar tagihan Rp350.000', 'a discount above the fee');
select throws_ok($$update tspembayaranpersiswa set potongan = -50000 where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', 'Potongan tidak boleh negatif', 'a negative discount');
select throws_ok($$update tspembayaranpersiswa set potongan = 100.5 where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', 'Potongan harus rupiah utuh, tanpa pecahan', 'a discount with a fraction');
select throws_ok($$update tspembayaranpersiswa set potongan = 'NaN' where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', 'Potongan tidak sah: bukan angka rupiah', 'a discount that is no number');
select throws_ok($$update tspembayaranpersiswa set besar = 1e308 where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', 'Besar tagihan terlalu besar: paling banyak Rp999.999.999.999', 'an amount beyond the bound');
select throws_ok($$insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, besar)
                   values (1, 1, 1, 3, 1, 'Infinity')$$,
                 'P0001', 'Besar tagihan tidak sah: bukan angka rupiah', 'a new obligation of infinity');
select lives_ok($$update tspembayaranpersiswa set potongan = 350000 where kode = pg_temp.ob(1, 1, 2)$$,
                'a discount of the whole fee');
select is((select total from tspembayaranpersiswa where kode = pg_temp.ob(1, 1, 2)), 0::float8, 'leaves 0 to pay');
update tspembayaranpersiswa set potongan = 0 where kode = pg_temp.ob(1, 1, 2);
-- The constraint holds even for a writer that skips the trigger's arithmetic.
select throws_ok($$insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, besar, potongan)
                   values (1, 1, 1, 3, 1, 100000, 200000)$$,
                 'P0001', null, 'a new obligation with a discount above it');

-- Paid obligations ------------------------------------------------------------------------------
create temporary table h as select kode from func_ensure_payment_header(1, 1, 1, date '2026-07-10', 1, 1);
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 1, 200000);
select func_input_pembayaran_peritem(1, 1, 1, (select kode from h), 0, 4, 0, 1, 100000, 1);
select lives_ok($$update tspembayaranpersiswa set potongan = 150000 where kode = pg_temp.ob(1, 1, 1)$$,
                'a discount down to exactly what was paid');
select throws_ok($$update tspembayaranpersiswa set potongan = 150001 where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', 'Tagihan tidak boleh kurang dari yang sudah dibayar: dibayar Rp200.000, tagihan menjadi Rp199.999',
                 'a discount one rupiah more');
select throws_ok($$update tspembayaranpersiswa set besar = 100000, potongan = 0 where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', null, 'a lower fee below what was paid');
select throws_ok($$delete from tspembayaranpersiswa where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', 'Kewajiban ini sudah dibayar Rp200.000 dan tidak dapat dihapus; batalkan dahulu pembayarannya',
                 'an obligation with a payment is not deleted');
select throws_ok($$delete from tspembayaranpersiswa where kode = pg_temp.ob(1, 4, 0, 1)$$,
                 'P0001', null, 'nor a per-item one');
select throws_ok($$update tspembayaranpersiswa set kodebulan = 3 where kode = pg_temp.ob(1, 1, 1)$$,
                 'P0001', null, 'nor moved away from its payment');
select lives_ok($$delete from tspembayaranpersiswa where kode = pg_temp.ob(1, 4, 0, 2)$$,
                'an unpaid item of the same type is deleted');
select lives_ok($$delete from tspembayaranpersiswa where kode = pg_temp.ob(2, 1, 1)$$,
                'an unpaid month is deleted');
select is((select count(*) from qrsisapembayaranbulanan where kodeperiode = 1 and kodebulan = 1 and sisa = 0), 1::bigint,
          'the paid month still shows, settled');
-- The same, as the grids send them now: through func_ubah_kewajiban / func_hapus_kewajiban.
select throws_ok($$select func_ubah_kewajiban(pg_temp.ob(1, 1, 2), 350000, 500000)$$,
                 'P0001', 'Potongan Rp500.000 melebihi besar tagihan Rp350.000', 'grid: a discount above the fee');
select throws_ok($$select func_ubah_kewajiban(pg_temp.ob(1, 1, 2), 350000, -50000)$$,
                 'P0001', 'Potongan tidak boleh negatif', 'grid: a negative discount');
select throws_ok($$select func_ubah_kewajiban(pg_temp.ob(1, 1, 2), 350000, 100.5)$$,
                 'P0001', null, 'grid: a discount with a fraction');
select throws_ok($$select func_ubah_kewajiban(pg_temp.ob(1, 1, 1), 350000, 150001)$$,
                 'P0001', 'Tagihan tidak boleh kurang dari yang sudah dibayar: dibayar Rp200.000, tagihan menjadi Rp199.999',
                 'grid: a discount below what was paid');
select throws_ok($$select func_ubah_kewajiban(pg_temp.ob(1, 1, 1), 100000, 0)$$,
                 '42501', 'Besar kewajiban tidak dapat diubah di sini; hanya potongannya',
                 'grid: the fee itself is not the grid''s to change');
select throws_ok($$select func_ubah_kewajiban(-1, 350000, 0)$$,
                 'P0001', 'Data pembayaran siswa -1 tidak ditemukan', 'grid: a row that is not there');
select lives_ok($$select func_ubah_kewajiban(pg_temp.ob(1, 1, 2), 350000, 50000)$$, 'grid: a discount within the fee');
select is((select total from tspembayaranpersiswa where kode = pg_temp.ob(1, 1, 2)), 300000::float8,
          'grid: the total is the fee less the discount');
select throws_ok($$select func_hapus_kewajiban(pg_temp.ob(1, 1, 1))$$,
                 'P0001', 'Kewajiban ini sudah dibayar Rp200.000 dan tidak dapat dihapus; batalkan dahulu pembayarannya',
                 'grid: an obligation with a payment is not deleted');

-- Once its payment is cancelled, it may go.
select func_batal_pembayaran((select kode from tdtransaksi where kodejenispembayaran = 4));
select lives_ok($$delete from tspembayaranpersiswa where kode = pg_temp.ob(1, 4, 0, 1)$$,
                'deleted after its payment was cancelled');

-- The class fee table holds the same figures ---------------------------------------------------
select throws_ok($$insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, kodejenispembayaran, besar)
                   values (1, 1, 1, 1, 1, -1)$$, 'P0001', 'Besar pembayaran tidak boleh negatif', 'a negative fee');
select throws_ok($$insert into tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, kodejenispembayaran, besar)
                   values (1, 1, 1, 1, 1, 'NaN')$$, 'P0001', null, 'a fee that is no number');
-- A fee changed in the grid (an update of besar by the row's key, as the grid posts it).
insert into tspembayaran (kode, kodesekolah, kodethnpelajaran, kodekelas, kodejurusan, kodejenispembayaran, besar)
values (901, 1, 1, 1, 1, 1, 350000);
select throws_ok($$update tspembayaran set besar = -350000 where kode = 901$$,
                 'P0001', 'Besar pembayaran tidak boleh negatif', 'a fee changed to a negative one');
select throws_ok($$update tspembayaran set besar = 350000.5 where kode = 901$$,
                 'P0001', 'Besar pembayaran harus rupiah utuh, tanpa pecahan', 'a fee with a fraction');
select is((select besar from tspembayaran where kode = 901), 350000::float8, 'the fee stays as it was');

-- One student's added obligation ("Tambah" of the per-student settings: the window's call).
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values (3, '3', 'Kalender', 1);
select throws_ok($$select func_tambah_kewajiban(1, 1, 1, 4, 3, -15000)$$,
                 'P0001', 'Besar tagihan tidak boleh negatif', 'an added obligation below 0');
select throws_ok($$select func_tambah_kewajiban(1, 1, 1, 4, 3, 15000.5)$$,
                 'P0001', 'Besar tagihan harus rupiah utuh, tanpa pecahan', 'an added obligation with a fraction');
select throws_ok($$select func_tambah_kewajiban(1, 1, 1, 4, 3, 'NaN')$$,
                 'P0001', 'Besar tagihan tidak sah: bukan angka rupiah', 'an added obligation that is no number');
select is((select count(*) from tspembayaranpersiswa where kodeuraianpembayaran = 3), 0::bigint,
          'no refused obligation was written');
select is(func_tambah_kewajiban(1, 1, 1, 4, 3, 15000), 1, 'a whole amount is added');

-- Bulk change ("Refresh Setting", "Update Besar Dapur") -----------------------------------------
-- Re-set the fixture: Ani paid July's SPP in full and half of Seragam; Budi nothing.
delete from tspembayaranpersiswa where kodejenispembayaran = 4;
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar)
select 1, 1, p, 0, 4, i, a from generate_series(1, 3) p, (values (1, 500000), (2, 12000000)) v(i, a);
update tspembayaranpersiswa set potongan = 0 where kodeperiode = 1;
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 2, 350000);
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 1, 150000);
select func_input_pembayaran_peritem(1, 1, 1, (select kode from h), 0, 4, 0, 1, 250000, 2);
update tspembayaranpersiswa set potongan = 50000 where kode = pg_temp.ob(2, 1, 2);

select throws_ok($$select * from func_ubah_besar_kewajiban(1, 1, 1, 0, 1, null, null, 0, false, true)$$,
                 'P0001', 'Besar harus lebih dari 0', 'an amount of 0 is refused');
select throws_ok($$select * from func_ubah_besar_kewajiban(1, 1, 1, 0, 1, null, null, -5, false, true)$$,
                 'P0001', 'Besar harus lebih dari 0', 'a negative amount');
select throws_ok($$select * from func_ubah_besar_kewajiban(1, 1, 1, 0, 1, null, null, 'NaN', false, true)$$,
                 'P0001', null, 'an amount that is no number');
select throws_ok($$select * from func_ubah_besar_kewajiban(1, 1, 0, 0, 1, null, null, 400000, false, true)$$,
                 'P0001', 'Pilih Dahulu Jenis Pembayaran', 'type "-"');
select results_eq($$select count(*) from taudit where aksi = 'ubah besar kewajiban'$$, array[0::bigint],
                  'nothing refused changed anything');

-- SPP to 400,000 for class X (Ani and Budi; Citra is in XI): four months, two of them Ani's paid.
select results_eq($$select * from func_ubah_besar_kewajiban(1, 1, 1, 0, 1, null, null, 400000, false, false)$$,
                  $$values (3::bigint, 2::bigint, 1::bigint)$$,
                  'the count first: 3 obligations differ (one was deleted), 2 of them paid, 1 would change');
select is((select sum(besar) from tspembayaranpersiswa where kodejenispembayaran = 1), 350000 * 5::float8,
          'the count changed nothing');
select results_eq($$select * from func_ubah_besar_kewajiban(1, 1, 1, 0, 1, null, null, 400000, false, true)$$,
                  $$values (3::bigint, 2::bigint, 1::bigint)$$, 'paid months are not raised unless asked');
select results_eq($$select kodeperiode, kodebulan, besar, total from tspembayaranpersiswa where kodejenispembayaran = 1 order by 1, 2$$,
                  $$values (1::bigint, 1::bigint, 350000::float8, 350000::float8), (1, 2, 350000, 350000),
                           (2, 2, 400000, 350000), (3, 1, 350000, 350000), (3, 2, 350000, 350000)$$,
                  'only Budi''s August changed, his discount kept; Citra''s class untouched');
select results_eq($$select * from func_ubah_besar_kewajiban(1, 1, 1, 0, 1, 1, null, 450000, true, true)$$,
                  $$values (2::bigint, 2::bigint, 2::bigint)$$, 'asked to, the paid months of X IPA are raised too');
select results_eq($$select * from func_ubah_besar_kewajiban(1, 1, 1, 0, 1, 1, null, 100000, true, true)$$,
                  $$values (2::bigint, 2::bigint, 0::bigint)$$,
                  'never below what was paid: both of Ani''s months are left');
-- Per item: only the chosen item of the type.
select results_eq($$select * from func_ubah_besar_kewajiban(1, 1, 4, 1, null, null, null, 600000, false, true)$$,
                  $$values (3::bigint, 1::bigint, 2::bigint)$$, 'Seragam for every class, Ani''s part-paid one left');
select results_eq($$select kodeuraianpembayaran, sum(besar) from tspembayaranpersiswa where kodejenispembayaran = 4 group by 1 order by 1$$,
                  $$values (1::bigint, 1700000::float8), (2, 36000000)$$, 'Buku Paket is untouched');
-- The kitchen fee of one month for the whole school.
select results_eq($$select * from func_ubah_besar_kewajiban(1, 1, 2, 0, null, null, 1, 320000, false, true)$$,
                  $$values (3::bigint, 0::bigint, 3::bigint)$$, 'the kitchen fee of July for every student');
select is((select count(*) from taudit where aksi = 'ubah besar kewajiban'), 8::bigint, 'every changed amount is audited: 1 + 2 + 2 + 3');

select * from finish();
rollback;
