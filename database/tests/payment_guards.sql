-- A payment line never takes more than is still owed on its obligation, never pays against
-- nothing (voluntary gifts excepted), and holds a finite whole amount; the kitchen a kitchen fee
-- was paid to stays on the line. Every call is sent as the payment windows send it.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmdapur (kode, kodesekolah, dapur) values (1, 1, 'Dapur Putra'), (2, 1, 'Dapur Putri');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values (1, 1, 'K1', '26.001', 'Ani'), (2, 1, 'K2', '26.002', 'Budi');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodedapur) values (1, 1, 1, 1, 1), (2, 1, 1, 2, 0);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, isdapur, kodesekolah) values
    (1, 0, 'SPP', true, false, false, false, false, 1),
    (2, 0, 'Uang Makan', true, false, false, false, true, 1),
    (3, 0, 'Uang Gedung', false, true, false, false, false, 1),
    (4, 0, 'Buku dan Seragam', false, false, true, false, false, 1),
    (5, 0, 'Infaq', false, false, false, true, false, 1),
    (6, 0, 'Uang Pangkal', false, true, false, false, false, 1);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values
    (1, '1', 'Seragam', 1), (2, '2', 'Buku Paket', 1), (3, '3', 'Infaq Masjid', 1);
-- Ani owes SPP 350,000 in July, the kitchen 300,000 in July, Uang Gedung 2,500,000 and
-- Seragam 500,000; nothing of Uang Pangkal, nothing voluntary.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar) values
    (1, 1, 1, 1, 1, 0, 350000), (1, 1, 1, 1, 2, 0, 300000), (1, 1, 1, 0, 3, 0, 2500000), (1, 1, 1, 0, 4, 1, 500000);

create temporary table h as select kode from func_ensure_payment_header(1, 1, 1, date '2026-07-10', 1, 1, 'meja-1');
create function pg_temp.h() returns bigint language sql as $$ select kode from h $$;
create function pg_temp.lines() returns bigint language sql as $$ select count(*) from tdtransaksi $$;

-- Monthly: the month's whole remainder once, then nothing more --------------------------------
select lives_ok($$select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.h(), 0, 1, 1, 200000)$$, 'a part of July');
select throws_ok($$select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.h(), 0, 1, 1, 150001)$$,
                 'P0001', 'Pembayaran SPP bulan Juli sebesar Rp150.001 melebihi sisa tagihan Rp150.000',
                 'one rupiah more than is left');
select lives_ok($$select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.h(), 0, 1, 1, 150000)$$, 'exactly the rest');
select throws_ok($$select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.h(), 0, 1, 1, 350000)$$,
                 'P0001', 'Tagihan SPP bulan Juli sudah lunas', 'a month paid twice');
select throws_ok($$select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.h(), 0, 1, 2, 350000)$$,
                 'P0001', 'Siswa ini tidak memiliki tagihan SPP bulan Agustus', 'a month with no obligation');
select is(pg_temp.lines(), 2::bigint, 'two lines, no more');

-- Installments: never over the bill, and only of a type the student owes -----------------------
select throws_ok($$select func_input_pembayaran_angsuran(1, 1, 1, pg_temp.h(), 0, 3, 0, 3000000, 1)$$,
                 'P0001', 'Pembayaran Uang Gedung sebesar Rp3.000.000 melebihi sisa tagihan Rp2.500.000',
                 '3,000,000 on a bill of 2,500,000');
select lives_ok($$select func_input_pembayaran_angsuran(1, 1, 1, pg_temp.h(), 0, 3, 0, 100000, 1)$$, 'an installment');
select throws_ok($$select func_input_pembayaran_angsuran(1, 1, 1, pg_temp.h(), 0, 3, 0, 2400001, 2)$$,
                 'P0001', null, 'the rest and one rupiah');
select lives_ok($$select func_input_pembayaran_angsuran_cash(1, 1, 1, pg_temp.h(), 0, 3, 0, 2400000, 2)$$, 'the rest');
select throws_ok($$select func_input_pembayaran_angsuran(1, 1, 1, pg_temp.h(), 0, 6, 0, 100000, 1)$$,
                 'P0001', 'Siswa ini tidak memiliki tagihan Uang Pangkal', 'a type the student owes nothing for');

-- Per item: the item owed; the "-" item is no item ---------------------------------------------
select throws_ok($$select func_input_pembayaran_peritem(1, 1, 1, pg_temp.h(), 0, 4, 0, 0, 100000, 1)$$,
                 'P0001', 'Siswa ini tidak memiliki tagihan Buku dan Seragam - (tanpa uraian)', 'the "-" item');
select throws_ok($$select func_input_pembayaran_peritem(1, 1, 1, pg_temp.h(), 0, 4, 0, 2, 100000, 1)$$,
                 'P0001', 'Siswa ini tidak memiliki tagihan Buku dan Seragam - Buku Paket', 'an item not owed');
select lives_ok($$select func_input_pembayaran_peritem_cash(1, 1, 1, pg_temp.h(), 0, 4, 0, 1, 500000, 1)$$, 'Seragam in full');
select throws_ok($$select func_input_pembayaran_peritem(1, 1, 1, pg_temp.h(), 0, 4, 0, 1, 1, 2)$$,
                 'P0001', 'Tagihan Buku dan Seragam - Seragam sudah lunas', 'and nothing after it');

-- Voluntary: no obligation needed -------------------------------------------------------------
select lives_ok($$select func_input_pembayaran_sukarela(1, 1, 1, pg_temp.h(), 0, 5, 0, 3, 75000, 1)$$,
                'a voluntary gift with no amount asked');

-- Amounts that are no whole rupiah, in every posting function ----------------------------------
create temporary table amounts (x text, msg text);
insert into amounts values ('NaN', 'Besar pembayaran tidak sah: bukan angka rupiah'),
    ('Infinity', 'Besar pembayaran tidak sah: bukan angka rupiah'),
    ('-Infinity', 'Besar pembayaran harus lebih dari 0'),
    ('1e308', 'Besar pembayaran terlalu besar: paling banyak Rp999.999.999.999'),
    ('1000000000000', 'Besar pembayaran terlalu besar: paling banyak Rp999.999.999.999'),
    ('100.5', 'Besar pembayaran harus rupiah utuh, tanpa pecahan');
create temporary table calls (f text);
insert into calls values
    ('func_input_pembayaran_bulanan(1, 1, 1, pg_temp.h(), 0, 2, 1, %s::float8)'),
    ('func_input_pembayaran_dapur(1, 1, 1, pg_temp.h(), 0, 2, 1, %s::float8)'),
    ('func_input_pembayaran_angsuran(1, 1, 1, pg_temp.h(), 0, 3, 0, %s::float8, 1)'),
    ('func_input_pembayaran_peritem(1, 1, 1, pg_temp.h(), 0, 4, 0, 1, %s::float8, 1)'),
    ('func_input_pembayaran_sukarela(1, 1, 1, pg_temp.h(), 0, 5, 0, 3, %s::float8, 1)');
select throws_ok(format('select ' || c.f, quote_literal(a.x)), 'P0001', a.msg, c.f || ' with ' || a.x)
from calls c, amounts a;
select is(pg_temp.lines(), 6::bigint, 'none of them wrote a line');

-- Whatever statement tries: a line written or changed by hand meets the same rules -------------
select throws_ok($$insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, kodebulan, total)
                   values (nextval('tdtransaksi_kode_seq'), pg_temp.h(), 6, 0, 100000)$$,
                 'P0001', 'Siswa ini tidak memiliki tagihan Uang Pangkal', 'a line against nothing');
select throws_ok($$update tdtransaksi set total = total + 1 where kodejenispembayaran = 1 and total = 150000$$,
                 'P0001', null, 'a paid line raised beyond the bill');
select throws_ok($$update tdtransaksi set total = 'NaN' where kodejenispembayaran = 5$$,
                 'P0001', null, 'a voluntary line made NaN');
select lives_ok($$update tdtransaksi set total = 100000 where kodejenispembayaran = 1 and total = 150000$$,
                'a line lowered (the month then owes again)');
select is((select sisa from qrsisapembayaranbulanan where kodeperiode = 1 and kodejenispembayaran = 1 and kodebulan = 1),
          50000::float8, 'and the remainder shows it');
select throws_ok($$insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, ke, tgl) values (901, 1, 1, 0, 0, current_date);
                   insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, total) values (nextval('tdtransaksi_kode_seq'), 901, 5, 1000)$$,
                 'P0001', 'Pembayaran siswa harus dicatat pada transaksi seorang siswa', 'a fee payment on a header of no student');

-- The kitchen a kitchen fee was paid to -------------------------------------------------------
select lives_ok($$select func_input_pembayaran_dapur(1, 1, 1, pg_temp.h(), 0, 2, 1, 100000)$$, 'July''s kitchen fee at Dapur Putra');
update tperiode set kodedapur = 2 where kode = 1;
select lives_ok($$select func_input_pembayaran_dapur(1, 1, 1, pg_temp.h(), 0, 2, 1, 200000)$$, 'the rest after a move to Dapur Putri');
select results_eq($$select dapur::text, sum(total) from qrlaporandapur where kodeperiode = 1 group by dapur order by dapur$$,
                  $$values ('Dapur Putra', 100000::float8), ('Dapur Putri', 200000)$$,
                  'each part shows under the kitchen it was paid to, not the student''s kitchen now');
select throws_ok($$select func_input_pembayaran_dapur(1, 1, 1, pg_temp.h(), 0, 2, 1, 1)$$,
                 'P0001', 'Tagihan Uang Makan bulan Juli sudah lunas', 'the kitchen month is settled across both kitchens');

select * from finish();
rollback;
