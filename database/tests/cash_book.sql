-- The cash book and the books over it: fee payments of every kind, a cancelled payment, hand
-- receipts and disbursements; posting; removing an entry. Expected sums are written here.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'Pondok Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmdapur (kode, kodesekolah, dapur) values (1, 1, 'Dapur Barat');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '25.001', 'Ani'), (2, 2, 'K2', '25.002', 'Budi');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodedapur) values
    (1, 1, 1, 1, 1), (2, 1, 2, 2, 0);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1), (2, 'kasir2', 2);
-- One type of each kind, each on its own account; the voluntary type of school 2.
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, isdapur, kodesekolah) values
    (1, 4101, 'SPP', true, false, false, false, false, 1),
    (2, 4105, 'Uang Makan', true, false, false, false, true, 1),
    (3, 4102, 'Uang Gedung', false, true, false, false, false, 1),
    (4, 4104, 'Seragam', false, false, true, false, false, 1),
    (5, 4106, 'Infaq', false, false, false, true, false, 2);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values (1, '1', 'Baju', 1);
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan) values
    (1, 1, 1, 1, 1, 0, 200000, 0), (1, 1, 1, 2, 1, 0, 200000, 0), (1, 1, 1, 1, 2, 0, 300000, 0),
    (1, 1, 1, 0, 3, 0, 2500000, 0), (1, 1, 1, 0, 4, 1, 150000, 0);

-- The suite's login works as the owner's tool (the postings are of both schools), and as the
-- cashier of each school for his school's hand entries (the audit trail names that person).
-- pg_temp.sebagai(0): the owner's tool again.
create function pg_temp.sebagai(p_kode bigint) returns void language sql as $$
    update tuser set peran = null where peran = session_user;
    update tuser set peran = session_user where kode = p_kode and kode <> 0;
$$;
select set_config('lumbara.komputer', 'TU-01', true);
create temporary table h as
select 1 as n, kode from func_ensure_payment_header(1, 1, 1, date '2026-07-10', 1, 1)
union all
select 2, kode from func_ensure_payment_header(2, 1, 2, date '2026-07-11', 1, 1);

-- Fee payments of every kind through the desk's functions; August's SPP is cancelled.
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h where n = 1), 4101, 1, 1, 200000);
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h where n = 1), 4101, 1, 2, 200000);
select func_input_pembayaran_dapur(1, 1, 1, (select kode from h where n = 1), 4105, 2, 1, 300000);
select func_input_pembayaran_angsuran(1, 1, 1, (select kode from h where n = 1), 4102, 3, 0, 1000000, 1);
select func_input_pembayaran_peritem(1, 1, 1, (select kode from h where n = 1), 4104, 4, 0, 1, 150000, 1);
select func_input_pembayaran_sukarela(2, 1, 2, (select kode from h where n = 2), 4106, 5, 0, 0, 50000, 1);
select func_batal_pembayaran((select kode from tdtransaksi where kodejenispembayaran = 1 and kodebulan = 2));

-- Hand entries, each under a header of its own as the dialogs write them.
insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi) values
    (101, 1, 1, 0, 1, 0, date '2026-07-12', ''),
    (102, 1, 1, 0, 1, 0, date '2026-07-12', ''),
    (103, 2, 1, 0, 1, 0, date '2026-07-13', ''),
    (104, 1, 1, 0, 1, 0, date '2026-07-14', '');
select pg_temp.sebagai(1);
select func_input_buku_kas_masuk(101, 4201, 750000, 'Sewa aula ''Gedung A''');
select func_input_buku_kas_keluar(102, 5202, 0, 0, 120000, 'Kertas dan tinta');
select pg_temp.sebagai(2);
select func_input_buku_kas_keluar(103, 5203, 0, 0, 80000, 'Belanja dapur');
select pg_temp.sebagai(1);
select func_input_buku_kas_masuk(104, 3101, 500000, 'Setoran modal');
select pg_temp.sebagai(0);

select is((select nilai::bigint from tpengaturan where kunci = 'akun_kas'), 1101::bigint,
          'the cash account is the chart''s "Kas"');
select is((select ket3 from qrbukukas where kodemtransaksi = 101), 'Sewa aula ''Gedung A''',
          'a description with quotes is stored intact');
select results_eq($$select kodejenispembayaran, kodeuraianpembayaran, ismasuk, ispembayaran from tdtransaksi where kodemtransaksi = 102$$,
                  $$values (0::bigint, 0::bigint, false, false)$$,
                  'a disbursement without an item is charged to type and item 0');

-- The cash book: payments 200,000 + 300,000 + 1,000,000 + 150,000 + 50,000 = 1,700,000 and hand
-- receipts 1,250,000 in; 200,000 out.
select results_eq($$select sum(debet), sum(kredit), count(*) from qrbukukas$$,
                  $$values (2950000::float8, 200000::float8, 9::bigint)$$,
                  'the cash book holds every line once, the cancelled one not');
select results_eq($$select count(*) filter (where ispembayaran), count(*) filter (where not ismasuk) from qrbukukas$$,
                  $$values (5::bigint, 2::bigint)$$, 'five fee payments (one cancelled), two disbursements');
select is((select ket3 from qrbukukas where kodedtransaksi = (select min(kode) from tdtransaksi)),
          'Pembayaran SPP Bulan Juli 2026 - Ani', 'a fee payment names the student');
select results_eq($$select root3::text, debet, kredit from qrbukukas where kodemtransaksi in (101, 102) order by kodemtransaksi$$,
                  $$values ('Pendapatan Lain-lain', 750000::float8, 0::float8), ('Alat Tulis Kantor', 0, 120000)$$,
                  'a row names its own account and side');
select is((select count(*) from qrbukukas where tgl >= date '2026-07-12' and tgl <= date '2026-07-11'),
          0::bigint, 'a range that starts after its end is empty');

-- Nothing posted yet: the ledger and the balance sheet are empty.
select is((select count(*) from qrbukubesar), 0::bigint, 'no posted line, no ledger');
select is((select sum(debet) + sum(kredit) from qrneraca), 0::float8, 'no posted line, no balance');

-- The journal of an account lists exactly its lines; cash lists every line.
select set_eq($$select kodedtransaksi from qrbukujurnal where koderoot3 = 4101$$,
              $$select kode from tdtransaksi where kodejenispembayaran = 1$$, 'the journal of SPP');
select results_eq($$select sum(debet), sum(kredit) from qrbukujurnal where koderoot3 = 4102$$,
                  $$values (0::float8, 1000000::float8)$$, 'a fee is a credit of its account');
select results_eq($$select ket3, debet, kredit from qrbukujurnal where koderoot3 = 5202$$,
                  $$values ('Kertas dan tinta'::text, 120000::float8, 0::float8)$$,
                  'a disbursement is a debit of its account');
select set_eq($$select kodedtransaksi from qrbukujurnal where koderoot3 = 1101$$,
              $$select kode from tdtransaksi$$, 'the journal of cash holds every line');
select is((select count(*) from qrbukujurnal where koderoot3 = 1202), 0::bigint,
          'an account without lines has an empty journal');
select is((select sum(debet) - sum(kredit) from qrbukujurnal), 0::float8, 'the journal balances');

-- Removing: the entry and its header go, the audit trail keeps it.
select pg_temp.sebagai(1);
select func_hapus_buku_kas((select kode from tdtransaksi where kodemtransaksi = 104));
select pg_temp.sebagai(0);
select is((select count(*) from tmtransaksi where kode = 104), 0::bigint, 'a removed entry''s header goes');
select results_eq($$select kodeuser, komputer::text, aksi::text, sebelum, sesudah, keterangan from taudit
                    where aksi::text in ('buku kas masuk', 'buku kas keluar', 'hapus buku kas') order by kode$$,
                  $$values (1::bigint, 'TU-01', 'buku kas masuk', 0::float8, 750000::float8, 'Sewa aula ''Gedung A'''),
                           (1, 'TU-01', 'buku kas keluar', 0, 120000, 'Kertas dan tinta'),
                           (2, 'TU-01', 'buku kas keluar', 0, 80000, 'Belanja dapur'),
                           (1, 'TU-01', 'buku kas masuk', 0, 500000, 'Setoran modal'),
                           (1, 'TU-01', 'hapus buku kas', 500000, 0, 'Setoran modal')$$,
                  'entries and their removal are audited');
select throws_ok($$select func_hapus_buku_kas((select kode from tdtransaksi where kodejenispembayaran = 5))$$,
                 null, 'Pembayaran siswa hanya dapat dibatalkan dari Transaksi Pembayaran',
                 'a fee payment is not removed from the cash book');

-- Refused entries write nothing.
insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi)
values (105, 1, 1, 0, 1, 0, date '2026-07-15', '');
select throws_ok($$select func_input_buku_kas_masuk(105, 4201, 0, 'Nol')$$, null,
                 'Besar harus lebih dari 0', 'an amount of 0');
select throws_ok($$select func_input_buku_kas_keluar(105, 5202, 0, 0, -5, 'Minus')$$, null,
                 'Besar harus lebih dari 0', 'a negative amount');
select throws_ok($$select func_input_buku_kas_masuk((select kode from h where n = 1), 4201, 10, 'x')$$,
                 null, null, 'a fee payment''s header');
select throws_ok($$select func_input_buku_kas_masuk(101, 4201, 10, 'x')$$, null, null,
                 'a header that already has its line');
delete from tmtransaksi where kode = 105;

-- Posting: every line, once. The second run changes nothing.
update tdtransaksi set ispost = true where ispost = false;
create temporary table nach as select * from tdtransaksi;
create temporary table neraca1 as select * from qrneraca;
prepare post as update tdtransaksi set ispost = true where ispost = false;
select is((select count(*) from tdtransaksi where not ispost), 0::bigint, 'every line is posted');
select lives_ok('execute post', 'posting again');
select set_eq('select * from tdtransaksi', 'select * from nach', 'the second posting changes no line');
select set_eq('select * from qrneraca', 'select * from neraca1', 'nor the balance sheet');

-- The balance sheet balances, the placeholder account holds nothing, and each account holds
-- the sums written here: cash 2,450,000 in (the removed entry gone) less 200,000 out.
select results_eq($$select sum(debet), sum(kredit) from qrneraca where kode <> 0$$,
                  $$values (2450000::float8, 2450000::float8)$$, 'debits equal credits');
select is((select debet + kredit from qrneraca where kode = 0), 0::float8, 'nothing on the placeholder');
select results_eq($$select kode, debet, kredit from qrneraca where debet + kredit > 0 order by kode$$,
                  $$values (1101::bigint, 2250000::float8, 0::float8), (4101, 0, 200000), (4102, 0, 1000000),
                           (4104, 0, 150000), (4105, 0, 300000), (4106, 0, 50000), (4201, 0, 750000),
                           (5202, 120000, 0), (5203, 80000, 0)$$,
                  'every account''s balance');
select is((select count(*) from qrneraca), (select count(*) from tmroot3), 'one row per account');

-- The ledger: cash's balance is the cash book's receipts less its disbursements.
select is((select sum(debet) - sum(kredit) from qrbukubesar where kode = 1101),
          (select sum(debet) - sum(kredit) from qrbukukas), 'cash in the ledger is the cash book');
select results_eq($$select kodesekolah, jenispembayaran, debet, kredit from qrbukubesar where kode = 1101 order by 1, 2$$,
                  $$values (1::bigint, 'Kas Keluar'::text, 0::float8, 120000::float8), (1, 'Kas Masuk', 750000, 0),
                           (1, 'SPP', 200000, 0), (1, 'Seragam', 150000, 0), (1, 'Uang Gedung', 1000000, 0),
                           (1, 'Uang Makan', 300000, 0), (2, 'Infaq', 50000, 0), (2, 'Kas Keluar', 0, 80000)$$,
                  'cash per school and booking');
select is((select sum(debet) - sum(kredit) from qrbukubesar), 0::float8, 'the ledger balances');

-- A posted line stays as it is.
select throws_ok($$select func_hapus_buku_kas((select kode from tdtransaksi where kodemtransaksi = 102))$$,
                 null, 'Transaksi sudah diposting ke buku kas, tidak dapat dihapus', 'a posted entry is not removed');
select throws_ok($$update tdtransaksi set total = 1 where kodemtransaksi = 102$$,
                 null, 'Transaksi sudah diposting ke buku kas, tidak dapat diubah', 'nor changed');
select throws_ok($$update tdtransaksi set ispost = false$$,
                 null, 'Transaksi sudah diposting ke buku kas, tidak dapat diubah', 'nor unposted');
select throws_ok($$select func_batal_pembayaran((select kode from tdtransaksi where kodejenispembayaran = 3))$$,
                 null, 'Transaksi sudah diposting ke buku kas, tidak dapat dibatalkan', 'nor cancelled at the desk');

-- A later entry is in the journal at once and in the ledger once posted.
insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi)
values (106, 1, 1, 0, 1, 0, date '2026-08-01', '');
select func_input_buku_kas_keluar(106, 5201, 0, 0, 40000, 'Listrik');
select is((select count(*) from qrbukujurnal where koderoot3 = 5201), 1::bigint, 'journal at once');
select is((select count(*) from qrneraca where kode = 5201 and debet > 0), 0::bigint, 'not in the balance sheet yet');
execute post;
select results_eq($$select sum(debet), sum(kredit) from qrneraca$$,
                  $$values (2450000::float8, 2450000::float8)$$, 'still balanced after the next posting');
select is((select debet from qrneraca where kode = 1101), 2210000::float8, 'cash less the new disbursement');

select * from finish();
rollback;
