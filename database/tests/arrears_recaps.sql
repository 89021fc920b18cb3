-- Arrears and recaps on a small school: a discount, part payments, an overpayment, a cancelled
-- line, a transferred student, an alumni enrolment, row 0 and a student of another school.
-- Expected figures are written out from the fixture, and checked again against plain sums.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'SMP Lain');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X'), (2, 2, 'VII');
insert into tskelas (kode, kodesekolah, kodekelas) values (1, 1, 1), (2, 2, 2);
insert into tmdapur (kode, kodesekolah, dapur) values (1, 1, 'Dapur Barat');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '25.001', 'Ani'), (2, 1, 'K2', '25.002', 'Budi'),
    (3, 1, 'K3', '25.003', 'Citra'), (4, 2, 'K4', '25.001', 'Dedi'), (5, 1, 'K5', '25.005', 'Eko');
-- Citra's row is the alumni enrolment written at graduation: no student of the year.
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, kodedapur, isalumni) values
    (1, 1, 1, 1, 1, 1, false), (2, 1, 1, 2, 1, 0, false), (3, 1, 1, 3, 1, 0, true), (4, 1, 2, 4, 2, 0, false),
    (5, 1, 1, 5, 1, 0, false);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, isdapur, kodesekolah) values
    (1, 0, 'SPP', true, false, false, false, false, 1),
    (2, 0, 'Uang Makan', true, false, false, false, true, 1),
    (3, 0, 'Uang Gedung', false, true, false, false, false, 1),
    (4, 0, 'Seragam', false, false, true, false, false, 1),
    (5, 0, 'Infaq', false, false, false, true, false, 1),
    (6, 0, 'SPP', true, false, false, false, false, 2);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values
    (1, '1', 'Seragam Putih', 1), (2, '2', 'Seragam Batik', 1), (3, '3', 'Infaq Masjid', 1);

-- SPP: July to October at 100,000 for Ani, Budi and Citra, Ani's July with 20,000 off; row 0
-- and a month-0 row that no monthly list may count; Dedi's SPP in the other school.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan)
select 1, 1, p, b, 1, 0, 100000, case when p = 1 and b = 1 then 20000 else 0 end
from generate_series(1, 3) p, generate_series(1, 4) b;
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan) values
    (1, 1, 0, 1, 1, 0, 100000, 0),
    (1, 1, 1, 0, 1, 0, 100000, 0),
    (2, 1, 4, 1, 6, 0, 100000, 0), (2, 1, 4, 2, 6, 0, 100000, 0),
    (1, 1, 1, 1, 2, 0, 300000, 0),
    (1, 1, 1, 0, 3, 0, 1000000, 100000), (1, 1, 2, 0, 3, 0, 1000000, 0),
    (1, 1, 1, 0, 4, 1, 200000, 0), (1, 1, 1, 0, 4, 2, 150000, 0), (1, 1, 2, 0, 4, 1, 200000, 0),
    (1, 1, 1, 0, 5, 3, 50000, 0), (1, 1, 2, 0, 5, 3, 50000, 0), (1, 1, 5, 0, 5, 3, 0, 0);

-- The suite's login works as user 1 (the audit trail names the session's person).
-- (the suite works as the owner's tool: every school, as cash-book postings of several schools need)
select set_config('lumbara.komputer', 'KASIR-01', true);
create temporary table h as
select 'ani1'::text as nama, kode from func_ensure_payment_header(1, 1, 1, date '2026-07-10', 1, 1)
union all select 'ani2', kode from func_ensure_payment_header(1, 1, 1, date '2026-08-10', 1, 1)
union all select 'budi', kode from func_ensure_payment_header(1, 1, 2, date '2026-07-11', 1, 1);
create function pg_temp.hdr(text) returns bigint language sql as $$ select kode from h where nama = $1 $$;

-- Monthly lines through the desk's posting functions. Ani: July paid net, August in two parts,
-- September overpaid by 50,000, October paid and cancelled; her kitchen July.
select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.hdr('ani1'), 0, 1, 1, 80000);
select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.hdr('ani1'), 0, 1, 2, 30000);
-- The overpayments are what a database from before the payment guard may hold: written past
-- the guard, so the views are still shown to clamp them.
alter table tdtransaksi disable trigger tdtransaksi_jaga;
select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.hdr('ani1'), 0, 1, 3, 150000);
alter table tdtransaksi enable trigger tdtransaksi_jaga;
select func_input_pembayaran_bulanan(777, 1, 1, 1, pg_temp.hdr('ani1'), 0, 1, 4, 100000);
select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.hdr('ani2'), 0, 1, 2, 20000);
select func_input_pembayaran_dapur(1, 1, 1, pg_temp.hdr('ani1'), 0, 2, 1, 300000);
select func_batal_pembayaran(777);

-- Installment, per-item and voluntary lines through their posting functions. Ani's third
-- installment is cancelled; Budi overpays his.
select func_input_pembayaran_angsuran(1, 1, 1, pg_temp.hdr('ani1'), 0, 3, 0, 300000, 1);
select func_input_pembayaran_angsuran(1, 1, 1, pg_temp.hdr('ani2'), 0, 3, 0, 200000, 2);
select func_batal_pembayaran(func_input_pembayaran_angsuran(1, 1, 1, pg_temp.hdr('ani2'), 0, 3, 0, 100000, 3));
alter table tdtransaksi disable trigger tdtransaksi_jaga;
select func_input_pembayaran_angsuran_cash(1, 1, 2, pg_temp.hdr('budi'), 0, 3, 0, 1100000, 1);
alter table tdtransaksi enable trigger tdtransaksi_jaga;
select func_input_pembayaran_peritem_cash(1, 1, 1, pg_temp.hdr('ani1'), 0, 4, 0, 1, 200000, 1);
select func_input_pembayaran_peritem(1, 1, 1, pg_temp.hdr('ani1'), 0, 4, 0, 2, 50000, 1);
select func_input_pembayaran_sukarela(1, 1, 1, pg_temp.hdr('ani1'), 0, 5, 0, 3, 20000, 1);
select func_input_pembayaran_sukarela(1, 1, 2, pg_temp.hdr('budi'), 0, 5, 0, 3, 20000, 1);

-- Budi left in August: September and October are no longer his to pay.
update tperiode set isaktif = false, kodebulanmutasi = 2 where kode = 2;

-- Monthly arrears -------------------------------------------------------------------------------
select results_eq(
    $$select noinduk::text, nama::text, skelas, bulan::text, total, tunggakan from qrtunggakanbulanan
      where kodethnpelajaran = 1 and kodesekolah = 1 and kodejenispembayaran = 1 and tunggakan > 0
        and kodebulan >= 1 and kodebulan <= 12 order by noinduk, kodebulan$$,
    $$values ('25.001', 'Ani', 'X', 'Agustus', 100000::float8, (100000 - 30000 - 20000)::float8),
             ('25.001', 'Ani', 'X', 'Oktober', 100000, 100000),
             ('25.002', 'Budi', 'X', 'Juli', 100000, 100000),
             ('25.002', 'Budi', 'X', 'Agustus', 100000, 100000)$$,
    'monthly arrears: discount, parts, overpayment, cancellation, transfer, alumni and row 0');
select results_eq(
    $$select kodebulan, total, tunggakan from qrtunggakanbulanan
      where kodeperiode = 1 and kodejenispembayaran = 1 order by kodebulan$$,
    $$values (1::bigint, 80000::float8, 0::float8), (2, 100000, 50000), (3, 100000, 0), (4, 100000, 100000)$$,
    'an overpaid month owes nothing and lends nothing to another month');
select is((select sum(tunggakan) from qrtunggakanbulanan
           where kodesekolah = 1 and kodethnpelajaran = 1 and kodejenispembayaran = 1
             and kodebulan between 2 and 3),
          150000::float8, 'the month range picks the months');
select results_eq(
    $$select noinduk::text, nama::text, skelas, kodebulan, tunggakan from qrtunggakanbulanan
      where kodesekolah = 2 and kodethnpelajaran = 1 and tunggakan > 0 order by kodebulan$$,
    $$values ('25.001', 'Dedi', 'VII', 1::bigint, 100000::float8), ('25.001', 'Dedi', 'VII', 2, 100000)$$,
    'the other school sees only its own student');
select is((select count(*) from qrtunggakanbulanan where kodeperiode in (0, 3) or kodebulan = 0),
          0::bigint, 'row 0, the alumni enrolment and month 0 are in no list');

-- The same arrears as plain sums over the base rows: per enrolment and month, what is owed
-- (besar less potongan) less what was paid, where that is above zero.
select results_eq(
    $$select kodeperiode, sum(tunggakan) from qrtunggakanbulanan
      where kodesekolah = 1 and kodethnpelajaran = 1 and kodejenispembayaran = 1
      group by kodeperiode order by kodeperiode$$,
    $$select o.kodeperiode,
             sum(greatest(o.owed - coalesce((select sum(d.total) from tdtransaksi d, tmtransaksi m
                                             where m.kode = d.kodemtransaksi and m.kodeperiode = o.kodeperiode
                                               and d.kodejenispembayaran = 1 and d.kodebulan = o.kodebulan), 0), 0))
      from (select kodeperiode, kodebulan, sum(besar - potongan) as owed from tspembayaranpersiswa
            where kodejenispembayaran = 1 and kodebulan <> 0 group by kodeperiode, kodebulan) o
      join tperiode p on p.kode = o.kodeperiode
      where p.kodesekolah = 1 and p.kode <> 0 and not p.isalumni
        and (p.isaktif or o.kodebulan <= p.kodebulanmutasi)
      group by o.kodeperiode order by o.kodeperiode$$,
    'each student''s monthly arrears equal his obligations less his payments, month by month');

-- Installment, per-item and voluntary arrears -------------------------------------------------
select results_eq(
    $$select noinduk::text, total, tunggakan from qrtunggakanangsuran
      where kodethnpelajaran = 1 and kodesekolah = 1 and kodejenispembayaran = 3 order by noinduk$$,
    $$values ('25.001', 900000::float8, (1000000 - 100000 - 300000 - 200000)::float8),
             ('25.002', 1000000, 0)$$,
    'installments: the discount counts, the cancelled one does not, an overpayment owes nothing');
select results_eq(
    $$select noinduk::text, kodeuraianpembayaran, total, tunggakan from qrtunggakanperitem
      where kodethnpelajaran = 1 and kodesekolah = 1 and kodejenispembayaran = 4 and tunggakan > 0
      order by noinduk, kodeuraianpembayaran$$,
    $$values ('25.001', 2::bigint, 150000::float8, 100000::float8), ('25.002', 1, 200000, 200000)$$,
    'per item: each item on its own');
select results_eq(
    $$select noinduk::text, nama::text, skelas, total, tunggakan from func_view_tunggakan_sukarela(1, 1, 5, 3)$$,
    $$values ('25.001', 'Ani', 'X', 50000::float8, 30000::float8), ('25.005', 'Eko', 'X', 0, 0)$$,
    'voluntary: who gave less than asked, or nothing where no amount was set; not who left');
select is((select count(*) from func_view_tunggakan_sukarela(1, 1, 4, 1)), 0::bigint,
          'the voluntary function lists voluntary types only');
select results_eq(
    $$select sum(tunggakan) from qrtunggakanperitem where kodesekolah = 1 and kodethnpelajaran = 1$$,
    $$select sum(greatest(o.owed - coalesce((select sum(d.total) from tdtransaksi d, tmtransaksi m
                                             where m.kode = d.kodemtransaksi and m.kodeperiode = o.kodeperiode
                                               and d.kodejenispembayaran = o.kodejenispembayaran
                                               and d.kodeuraianpembayaran = o.kodeuraianpembayaran), 0), 0))
      from (select kodeperiode, kodejenispembayaran, kodeuraianpembayaran, sum(besar - potongan) as owed
            from tspembayaranpersiswa where kodejenispembayaran in (4, 5)
            group by kodeperiode, kodejenispembayaran, kodeuraianpembayaran) o$$,
    'per-item and voluntary arrears equal obligations less payments, item by item');

-- Recaps ------------------------------------------------------------------------------------------
select results_eq(
    $$select noinduk::text, bulan::text, tgl, besar, total from qrrekapbulanan
      where kodethnpelajaran = 1 and kodesekolah = 1 and kodejenispembayaran = 1 and skelas = 'X'
      order by noinduk, kodebulan, tgl$$,
    $$values ('25.001', 'Juli', date '2026-07-10', 80000::float8, 80000::float8),
             ('25.001', 'Agustus', date '2026-07-10', 30000, 100000),
             ('25.001', 'Agustus', date '2026-08-10', 20000, 100000),
             ('25.001', 'September', date '2026-07-10', 150000, 100000)$$,
    'monthly recap: every paid line, the cancelled one gone');
select results_eq(
    $$select noinduk::text, bulan::text, besar, dapur from qrrekapbulanan
      where kodethnpelajaran = 1 and kodesekolah = 1 and kodejenispembayaran = 2 and dapur = 'Dapur Barat'$$,
    $$values ('25.001', 'Juli', 300000::float8, 'Dapur Barat')$$,
    'the kitchen recap by the kitchen''s name');
select results_eq(
    $$select noinduk::text, ket5, tgl, besar, total from qrrekapangsuran
      where kodethnpelajaran = 1 and kodesekolah = 1 and kodejenispembayaran = 3 and skelas = 'X'
      order by noinduk, angsuranke$$,
    $$values ('25.001', 'Angsuran ke-1', date '2026-07-10', 300000::float8, 900000::float8),
             ('25.001', 'Angsuran ke-2', date '2026-08-10', 200000, 900000),
             ('25.002', 'Angsuran ke-1', date '2026-07-11', 1100000, 1000000)$$,
    'installment recap: numbered in the order paid, no gap for the cancelled one');
select results_eq(
    $$select noinduk::text, ket5, besar, total from qrrekapperitem
      where kodethnpelajaran = 1 and kodesekolah = 1 and kodejenispembayaran = 4 and skelas = 'X'
      order by noinduk, kodeuraianpembayaran$$,
    $$values ('25.001', 'Seragam Putih ke-1', 200000::float8, 200000::float8),
             ('25.001', 'Seragam Batik ke-1', 50000, 150000)$$,
    'per-item recap: the item and the part in the heading');
select results_eq(
    $$select kodesekolah, sum(besar) from qrrekapbulanan group by kodesekolah$$,
    $$select m.kodesekolah, sum(d.total) from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi
      join tmjenispembayaran j on j.kode = d.kodejenispembayaran where j.isbulanan group by m.kodesekolah$$,
    'the monthly recap holds every monthly line once');

-- The columns the windows read, with their types.
select col_type_is(v, c, t, v || '.' || c || ' is ' || t)
from (values ('qrtunggakanbulanan'), ('qrtunggakanangsuran'), ('qrtunggakanperitem'),
             ('qrrekapbulanan'), ('qrrekapangsuran'), ('qrrekapperitem')) vv(v),
     (values ('kodesekolah', 'bigint'), ('kodethnpelajaran', 'bigint'), ('kodeperiode', 'bigint'),
             ('noinduk', 'character varying(75)'), ('nama', 'character varying(150)'),
             ('skelas', 'text'), ('kodejenispembayaran', 'bigint'), ('total', 'double precision')) cc(c, t);
select col_type_is(v, c, t, v || '.' || c || ' is ' || t)
from (values ('qrtunggakanbulanan', 'kodebulan', 'bigint'), ('qrtunggakanbulanan', 'bulan', 'character varying(50)'),
             ('qrtunggakanbulanan', 'tunggakan', 'double precision'), ('qrtunggakanangsuran', 'tunggakan', 'double precision'),
             ('qrtunggakanperitem', 'tunggakan', 'double precision'), ('qrtunggakanperitem', 'kodeuraianpembayaran', 'bigint'),
             ('qrrekapbulanan', 'kodebulan', 'bigint'), ('qrrekapbulanan', 'bulan', 'character varying(50)'),
             ('qrrekapbulanan', 'dapur', 'text'), ('qrrekapbulanan', 'tgl', 'date'), ('qrrekapbulanan', 'besar', 'double precision'),
             ('qrrekapangsuran', 'ket5', 'text'), ('qrrekapangsuran', 'tgl', 'date'), ('qrrekapangsuran', 'besar', 'double precision'),
             ('qrrekapperitem', 'ket5', 'text'), ('qrrekapperitem', 'kodeuraianpembayaran', 'bigint'),
             ('qrrekapperitem', 'tgl', 'date'), ('qrrekapperitem', 'besar', 'double precision')) x(v, c, t);

select * from finish();
rollback;
