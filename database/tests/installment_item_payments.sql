-- Installment, per-item and voluntary postings: what each line records, its number, the views
-- the windows read, and what is refused.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '25.001', 'Ani'), (2, 1, 'K2', '25.002', 'Budi'), (3, 1, 'K3', '25.003', 'Citra');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa) values
    (1, 1, 1, 1), (2, 1, 1, 2), (3, 1, 1, 3);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, kodesekolah) values
    (1, 0, 'SPP', true, false, false, false, 1),
    (3, 0, 'Uang Gedung', false, true, false, false, 1),
    (4, 0, 'Buku dan Seragam', false, false, true, false, 1),
    (5, 0, 'Infaq', false, false, false, true, 1);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values
    (1, '1', 'Seragam', 1), (2, '2', 'Buku Paket', 1), (3, '3', 'Infaq Masjid', 1);
-- Building fee 1,200 for all three (Citra with a discount of 200); Seragam 300 and Buku 250
-- for Ani and Budi; a voluntary item for Ani without amount.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan) values
    (1, 1, 1, 0, 3, 0, 1200, 0), (1, 1, 2, 0, 3, 0, 1200, 0), (1, 1, 3, 0, 3, 0, 1200, 200),
    (1, 1, 1, 0, 4, 1, 300, 0), (1, 1, 1, 0, 4, 2, 250, 0), (1, 1, 2, 0, 4, 1, 300, 0),
    (1, 1, 1, 0, 5, 3, 0, 0);

-- The suite's login works as user 1 (the audit trail names the session's person).
update tuser set peran = session_user where kode = 1;
-- ... a user of the school with the pages of every window.
insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus)
select 1, 'AdvToolBar' || n, 'AdvToolBar' || n, 1, true from generate_series(5, 55) n;
select set_config('lumbara.komputer', 'KASIR-02', true);
create temporary table h as
select p.kode as periode, e.kode
from tperiode p cross join lateral func_ensure_payment_header(1, 1, p.kode, date '2026-07-20', 1, 1) e
where p.kode <> 0;
create function pg_temp.hdr(bigint) returns bigint language sql as 'select kode from h where periode = $1';

-- The cases of the windows, in the order a cashier would post them. The number passed is what a
-- window read; each call passes 1, as two desks would that read the count at the same moment.
select func_input_pembayaran_angsuran_cash(1, 1, 1, pg_temp.hdr(1), 0, 3, 0, 1200, 1);
select func_input_pembayaran_angsuran(1, 1, 2, pg_temp.hdr(2), 0, 3, 0, 500, 1);
select is((select sisa from qrsisapembayaranbulanan where kodeperiode = 2 and kodejenispembayaran = 3 and kodebulan = 0),
          700::float8, 'after 500 the installment window proposes 700');
select func_input_pembayaran_angsuran(1, 1, 2, pg_temp.hdr(2), 0, 3, 0, 700, 1);
select is((select tagihan from qrsisapembayaranbulanan where kodeperiode = 3 and kodejenispembayaran = 3 and kodebulan = 0),
          1000::float8, 'a discount of 200 makes the whole bill 1,000');
select func_input_pembayaran_angsuran_cash(1, 1, 3, pg_temp.hdr(3), 0, 3, 0, 1000, 1);
select func_input_pembayaran_peritem_cash(1, 1, 1, pg_temp.hdr(1), 0, 4, 0, 1, 300, 1);
select func_input_pembayaran_peritem(1, 1, 2, pg_temp.hdr(2), 0, 4, 0, 1, 100, 1);
select func_input_pembayaran_peritem(1, 1, 2, pg_temp.hdr(2), 0, 4, 0, 1, 200, 1);
select func_input_pembayaran_peritem(1, 1, 1, pg_temp.hdr(1), 0, 4, 0, 2, 100, 1);
select func_input_pembayaran_sukarela(1, 1, 1, pg_temp.hdr(1), 0, 5, 0, 3, 50, 1);
select func_input_pembayaran_sukarela(1, 1, 1, pg_temp.hdr(1), 0, 5, 0, 3, 50, 1);

select results_eq(
    $$select m.kodeperiode, d.kodejenispembayaran, d.kodeuraianpembayaran, d.kodebulan, d.angsuranke,
             d.ket1, d.ketsms::text, d.besar, d.potongan, d.total
      from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi order by d.kode$$,
    $$values (1::bigint, 3::bigint, 0::bigint, 0::bigint, 1::bigint, 'Uang Gedung Lunas (Pembayaran Ke-1)', 'Uang Gedung Lunas', 1200::float8, 0::float8, 1200::float8),
             (2, 3, 0, 0, 1, 'Uang Gedung Angsuran Ke-1', 'Uang Gedung Ang-1', 1200, 0, 500),
             (2, 3, 0, 0, 2, 'Uang Gedung Angsuran Ke-2', 'Uang Gedung Ang-2', 1200, 0, 700),
             (3, 3, 0, 0, 1, 'Uang Gedung Lunas (Pembayaran Ke-1)', 'Uang Gedung Lunas', 1200, 200, 1000),
             (1, 4, 1, 0, 1, 'Buku dan Seragam - Seragam (Lunas, Pembayaran Ke-1)', 'Seragam Lunas', 300, 0, 300),
             (2, 4, 1, 0, 1, 'Buku dan Seragam - Seragam (Sebagian Ke-1)', 'Seragam Ke-1', 300, 0, 100),
             (2, 4, 1, 0, 2, 'Buku dan Seragam - Seragam (Sebagian Ke-2)', 'Seragam Ke-2', 300, 0, 200),
             (1, 4, 2, 0, 1, 'Buku dan Seragam - Buku Paket (Sebagian Ke-1)', 'Buku Paket Ke-1', 250, 0, 100),
             (1, 5, 3, 0, 1, 'Infaq - Infaq Masjid (Ke-1)', 'Infaq Masjid Ke-1', 0, 0, 50),
             (1, 5, 3, 0, 2, 'Infaq - Infaq Masjid (Ke-2)', 'Infaq Masjid Ke-2', 0, 0, 50)$$,
    'each line names type, item and number, numbered under the lock whatever number was passed, and keeps what it paid against');

-- The windows' own statements see the lines at once.
select results_eq($$select count(kodejenispembayaran)::int + 1 from qrviewangsuran where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 2 and kodejenispembayaran = 3$$,
                  $$values (3)$$, 'the installment window would number the next one 3');
select results_eq($$select count(kodeuraianpembayaran)::int + 1 from qrviewperitem where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 5 and kodeuraianpembayaran = 3$$,
                  $$values (3)$$, 'voluntary lines count in qrviewperitem: the next is 3');
select results_eq($$select ket1 from qrviewsukarela where kodesekolah = 1 and kodethnpelajaran = 1 and kodeperiode = 1 and kodejenispembayaran = 5 and kodeuraianpembayaran = 3 order by ket1$$,
                  $$values ('Infaq - Infaq Masjid (Ke-1)'), ('Infaq - Infaq Masjid (Ke-2)')$$, 'the voluntary paid list');
select results_eq($$select kodeperiode, kodeuraianpembayaran, tagihan, sisa from qrsisapembayaranperitem
                    where kodejenispembayaran = 4 and kodebulan = 0 order by 1, 2$$,
                  $$values (1::bigint, 1::bigint, 300::float8, 0::float8), (1, 2, 250, 150), (2, 1, 300, 0)$$,
                  'per-item remainders drop by what was paid');
select results_eq($$select kodeperiode, sisa from qrsisapembayaranbulanan where kodejenispembayaran = 3 order by 1$$,
                  $$values (1::bigint, 0::float8), (2, 0), (3, 0)$$, 'installment remainders');
select results_eq($$select kodeperiode, total from qrtotalpembayaran where tgl = date '2026-07-20' and ke = 1 order by 1$$,
                  $$values (1::bigint, 1700::float8), (2, 1500), (3, 1000)$$, 'the receipt totals');
select is((select count(*) from qrviewpembayaran where kodeperiode = 1 and ke = 1 and tgl = date '2026-07-20'),
          5::bigint, 'the desk lists all five lines of Ani''s receipt');

-- After a cancellation the next number is past the highest left, so no number repeats.
select func_batal_pembayaran((select d.kode from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi
                              where m.kodeperiode = 2 and d.kodejenispembayaran = 3 and d.angsuranke = 1));
select func_input_pembayaran_angsuran(1, 1, 2, pg_temp.hdr(2), 0, 3, 0, 10, 2);
select results_eq($$select d.angsuranke from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi
                    where m.kodeperiode = 2 and d.kodejenispembayaran = 3 order by 1$$,
                  $$values (2::bigint), (3)$$, 'a cancelled first installment does not give its number twice');

-- Refused: nothing is written.
create temporary table before as select count(*) as n from tdtransaksi;
select throws_ok(c.sql, null, c.msg, c.why)
from (values
    ($$select func_input_pembayaran_angsuran(1, 1, 2, pg_temp.hdr(2), 0, 3, 0, 0, 1)$$, 'Besar pembayaran harus lebih dari 0', 'an installment of 0'),
    ($$select func_input_pembayaran_peritem(1, 1, 2, pg_temp.hdr(2), 0, 4, 0, 1, -5, 1)$$, 'Besar pembayaran harus lebih dari 0', 'a negative part payment'),
    ($$select func_input_pembayaran_sukarela(1, 1, 1, pg_temp.hdr(1), 0, 5, 0, 3, 0, 1)$$, 'Besar pembayaran harus lebih dari 0', 'a voluntary payment of 0'),
    ($$select func_input_pembayaran_angsuran(1, 1, 2, pg_temp.hdr(2), 0, 1, 0, 100, 1)$$, 'Jenis pembayaran 1 bukan pembayaran angsuran', 'a monthly type as installment'),
    ($$select func_input_pembayaran_peritem_cash(1, 1, 2, pg_temp.hdr(2), 0, 5, 0, 3, 100, 1)$$, 'Jenis pembayaran 5 bukan pembayaran per item', 'a voluntary type as per item'),
    ($$select func_input_pembayaran_sukarela(1, 1, 1, pg_temp.hdr(1), 0, 4, 0, 1, 100, 1)$$, 'Jenis pembayaran 4 bukan pembayaran sukarela', 'a per-item type as voluntary'),
    ($$select func_input_pembayaran_peritem(1, 1, 2, pg_temp.hdr(1), 0, 4, 0, 1, 100, 1)$$, null, 'a header of another student'),
    ($$select func_input_pembayaran_peritem(1, 1, 2, pg_temp.hdr(2), 0, 4, 0, 99, 100, 1)$$, 'Uraian pembayaran 99 tidak dikenal', 'an unknown item')
) c(sql, msg, why);
select is((select count(*) from tdtransaksi), (select n from before), 'no refused call left a line');

-- Every posting is in the audit trail.
select is((select count(*) from taudit where tabel = 'tdtransaksi' and aksi = 'pembayaran' and komputer = 'KASIR-02'),
          11::bigint, 'every line posted is audited');
select is((select keterangan from taudit where tabel = 'tdtransaksi' and sesudah = 700),
          'Uang Gedung Angsuran Ke-2 (kwitansi 125.00220072026-1)', 'with its text and receipt');

select * from finish();
rollback;
