-- Monthly postings, what each line records, the views the desk reads, cancelling one line and
-- the audit trail of both.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmdapur (kode, kodesekolah, dapur) values (1, 1, 'Dapur Barat');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '25.001', 'Ani'), (2, 1, 'K2', '25.002', 'Budi');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodedapur) values
    (1, 1, 1, 1, 1), (2, 1, 1, 2, 0);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isdapur, kodesekolah) values
    (1, 0, 'SPP', true, false, false, 1),
    (2, 0, 'Uang Makan', true, false, true, 1),
    (3, 0, 'Uang Gedung', false, true, false, 1);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values (1, '1', 'SPP Pokok', 1), (2, '2', 'Komite', 1);
-- Ani: SPP of July in two rows (150,000 - 20,000 and 50,000), August 200,000; kitchen July 300,000.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan) values
    (1, 1, 1, 1, 1, 1, 150000, 20000), (1, 1, 1, 1, 1, 2, 50000, 0),
    (1, 1, 1, 2, 1, 1, 200000, 0), (1, 1, 1, 1, 2, 0, 300000, 0),
    (1, 1, 2, 1, 1, 1, 150000, 0);

-- The suite's login works as user 1 (the audit trail names the session's person).
update tuser set peran = session_user where kode = 1;
-- ... a user of the school with the pages of every window.
insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus)
select 1, 'AdvToolBar' || n, 'AdvToolBar' || n, 1, true from generate_series(5, 55) n;
select set_config('lumbara.komputer', 'KASIR-01', true);
create temporary table h as
select * from func_ensure_payment_header(1, 1, 1, date '2026-07-10', 1, 1);
select is((select nokwitansi from h), '125.00110072026-1', 'the receipt number of Ke 1');

-- Eight arguments: the function gives the key. Nine: the key given is stored.
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 1, 180000);
select func_input_pembayaran_bulanan(900, 1, 1, 1, (select kode from h), 0, 1, 2, 50000);
select func_input_pembayaran_dapur(1, 1, 1, (select kode from h), 0, 2, 1, 300000);

select results_eq($$select kode = 900, kodebulan, ket1, besar, potongan, total, kodedapur
                    from tdtransaksi order by kodejenispembayaran, kodebulan$$,
                  $$values (false, 1::bigint, 'SPP Bulan Juli 2026', 200000::float8, 20000::float8, 180000::float8, 0::bigint),
                           (true, 2::bigint, 'SPP Bulan Agustus 2026', 200000, 0, 50000, 0),
                           (false, 1::bigint, 'Uang Makan Bulan Juli 2026 (Dapur Barat)', 300000, 0, 300000, 1)$$,
                  'each line names type, month and year (and kitchen), and keeps what it paid against');

-- A later change of the obligation leaves the paid history as it was.
update tspembayaranpersiswa set potongan = 30000 where kodeperiode = 1 and kodebulan = 2 and kodejenispembayaran = 1;
select is((select besar::text || '/' || potongan from tdtransaksi where kodebulan = 2 and kodejenispembayaran = 1),
          '200000/0', 'a changed discount does not rewrite a paid line');
-- July is paid in full: a discount that would leave it owing less than was paid is refused.
select throws_ok($$update tspembayaranpersiswa set potongan = 50000 where kodeperiode = 1 and kodebulan = 1 and kodeuraianpembayaran = 1$$,
                 'P0001', 'Tagihan tidak boleh kurang dari yang sudah dibayar: dibayar Rp180.000, tagihan menjadi Rp150.000',
                 'a discount below what was paid');

-- The views show the lines at once; remainders against sums written here.
select results_eq($$select kodejenispembayaran, kodebulan, ket1, total from qrviewpembayaran
                    where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and ke = 1
                      and tgl = date '2026-07-10' order by kodejenispembayaran, kodebulan$$,
                  $$values (1::bigint, 1::bigint, 'SPP Bulan Juli 2026', 180000::float8),
                           (1, 2, 'SPP Bulan Agustus 2026', 50000),
                           (2, 1, 'Uang Makan Bulan Juli 2026 (Dapur Barat)', 300000)$$,
                  'the desk list');
select is((select total from qrtotalpembayaran where kodeperiode = 1 and ke = 1 and tgl = date '2026-07-10'),
          530000::float8, 'the receipt total');
select results_eq($$select kodebulan, tagihan, sisa from qrsisapembayaranbulanan
                    where kodeperiode = 1 and kodejenispembayaran = 1 order by kodebulan$$,
                  $$values (1::bigint, 180000::float8, 0::float8), (2, 170000, 120000)$$,
                  'remainder = obligations of the month (after the new discount) less what was paid');
select results_eq($$select kodebulan from qrviewbulanan where kodeperiode = 1 and kodejenispembayaran = 1 order by 1$$,
                  $$values (1::bigint), (2)$$, 'the checklist sees both months paid');
select is((select count(*) from qrsisapembayaranbulanan where kodeperiode = 2 and kodebulan = 1 and sisa = 150000),
          1::bigint, 'another student is untouched');

-- Refused: nothing is written.
select throws_ok($$select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 3, 0)$$,
                 null, 'Besar pembayaran harus lebih dari 0', 'an amount of 0');
select throws_ok($$select func_input_pembayaran_bulanan(1, 1, 2, (select kode from h), 0, 1, 1, 1000)$$,
                 null, null, 'a header of another student');
select throws_ok($$select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 3, 0, 1000)$$,
                 null, null, 'a type that is not monthly');
select throws_ok($$select func_input_pembayaran_dapur(1, 1, 1, (select kode from h), 0, 1, 1, 1000)$$,
                 null, null, 'the kitchen variant for a type that is no kitchen fee');
select is((select count(*) from tdtransaksi), 3::bigint, 'no refused call left a line');

-- Cancelling one line leaves its sibling of the same type and month under the same header.
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 2, 25000);
select func_batal_pembayaran(900);
select results_eq($$select kodebulan, total from tdtransaksi where kodejenispembayaran = 1 order by kodebulan$$,
                  $$values (1::bigint, 180000::float8), (2, 25000)$$, 'only the selected line goes');
update tdtransaksi set ispost = true where kodejenispembayaran = 2;
select throws_ok($$select func_batal_pembayaran((select kode from tdtransaksi where kodejenispembayaran = 2))$$,
                 null, 'Transaksi sudah diposting ke buku kas, tidak dapat dibatalkan', 'a line in the cash book stays');
select throws_ok($$delete from tdtransaksi where kodejenispembayaran = 2$$,
                 null, 'Transaksi sudah diposting ke buku kas, tidak dapat dibatalkan', 'also by a plain delete');

select results_eq($$select kodeuser, komputer::text, aksi::text, sebelum, sesudah, keterangan from taudit
                    where tabel = 'tdtransaksi' order by kode$$,
                  $$values (1::bigint, 'KASIR-01', 'pembayaran', 0::float8, 180000::float8, 'SPP Bulan Juli 2026 (kwitansi 125.00110072026-1)'),
                           (1, 'KASIR-01', 'pembayaran', 0, 50000, 'SPP Bulan Agustus 2026 (kwitansi 125.00110072026-1)'),
                           (1, 'KASIR-01', 'pembayaran', 0, 300000, 'Uang Makan Bulan Juli 2026 (Dapur Barat) (kwitansi 125.00110072026-1)'),
                           (1, 'KASIR-01', 'pembayaran', 0, 25000, 'SPP Bulan Agustus 2026 (kwitansi 125.00110072026-1)'),
                           (1, 'KASIR-01', 'batal pembayaran', 50000, 0, 'SPP Bulan Agustus 2026 (kwitansi 125.00110072026-1)')$$,
                  'every posting and the cancellation, with who, where and the amounts');

-- A January of the same academic year falls in the second calendar year.
select is(func_tahun_bulan(1, 7), '2027', 'January of 2026/2027 is in 2027');

-- The cancel password is a hash, not the password.
select ok((select nilai from tpengaturan where kunci = 'batal_password') like '$argon2id$%', 'the cancel password is stored as a hash');

select * from finish();
rollback;
