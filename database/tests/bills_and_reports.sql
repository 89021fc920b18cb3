-- The bills of a class, their work table kept per run, the payment report and the kitchen
-- report, against sums written here.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'SMP Lain');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X'), (2, 1, 'XI');
insert into tskelas (kode, kodesekolah, kodekelas) values (1, 1, 1), (2, 1, 2);
insert into tmdapur (kode, kodesekolah, dapur) values (1, 1, 'Dapur Putra'), (2, 1, 'Dapur Putra 2');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '26.001', 'Ani'), (2, 1, 'K2', '26.002', 'Budi'), (3, 1, 'K3', '26.003', 'Citra'),
    (4, 1, 'K4', '26.004', 'Dedi');
-- Ani, Budi and Dedi (who left) in X, Citra in XI.
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, kodedapur, isaktif) values
    (1, 1, 1, 1, 1, 1, true), (2, 1, 1, 2, 1, 2, true), (3, 1, 1, 3, 2, 0, true), (4, 1, 1, 4, 1, 0, false);
insert into tuser (kode, usr, nama, kodesekolah) values (1, 'kasir', 'Kasir Satu', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, isdapur, kodesekolah) values
    (1, 0, 'SPP', true, false, false, false, false, 1),
    (2, 0, 'Uang Makan', true, false, false, false, true, 1),
    (3, 0, 'Uang Gedung', false, true, false, false, false, 1),
    (4, 0, 'Seragam', false, false, true, false, false, 1),
    (5, 0, 'Infaq', false, false, false, true, false, 1);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values
    (1, '1', 'Baju', 1), (2, '2', 'Buku', 1);

-- Every student of the three: SPP 200,000 a month (August discounted by 50,000 for Ani),
-- Uang Gedung 1,000,000, Seragam Baju 300,000 and Buku 100,000, Infaq 50,000.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan)
select 1, 1, p, b, 1, 0, 200000, case when p = 1 and b = 2 then 50000 else 0 end
from generate_series(1, 4) p, generate_series(1, 12) b;
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan)
select 1, 1, p, 0, t, i, a, 0
from generate_series(1, 4) p,
     (values (3, 0, 1000000), (4, 1, 300000), (4, 2, 100000), (5, 0, 50000)) o(t, i, a);

-- The suite's login works as user 1 (the audit trail names the session's person).
-- (the suite works as the owner's tool: every school, as cash-book postings of several schools need)
select set_config('lumbara.komputer', 'TU-01', true);
create temporary table h as
select 1 as periode, kode from func_ensure_payment_header(1, 1, 1, date '2026-09-05', 1, 1)
union all select 2, kode from func_ensure_payment_header(1, 1, 2, date '2026-09-06', 1, 1)
union all select 3, kode from func_ensure_payment_header(1, 1, 3, date '2026-10-01', 1, 1);
create function pg_temp.hdr(p bigint) returns bigint language sql as $$ select kode from h where periode = p $$;

-- Ani: July in full, August 100,000 of its 150,000, September 250,000 (50,000 too much),
-- October nothing; Uang Gedung 400,000 in one installment, Seragam Baju in full, Infaq nothing.
select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.hdr(1), 0, 1, 1, 200000);
select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.hdr(1), 0, 1, 2, 100000);
-- (The overpayment is what a database from before the payment guard may hold.)
alter table tdtransaksi disable trigger tdtransaksi_jaga;
select func_input_pembayaran_bulanan(1, 1, 1, pg_temp.hdr(1), 0, 1, 3, 250000);
alter table tdtransaksi enable trigger tdtransaksi_jaga;
select func_input_pembayaran_angsuran(1, 1, 1, pg_temp.hdr(1), 0, 3, 0, 400000, 1);
select func_input_pembayaran_peritem_cash(1, 1, 1, pg_temp.hdr(1), 0, 4, 0, 1, 300000, 1);
-- Budi paid everything up to October and all the rest.
select func_input_pembayaran_bulanan(1, 1, 2, pg_temp.hdr(2), 0, 1, b, 200000) from generate_series(1, 4) b;
select func_input_pembayaran_angsuran_cash(1, 1, 2, pg_temp.hdr(2), 0, 3, 0, 1000000, 1);
select func_input_pembayaran_peritem_cash(1, 1, 2, pg_temp.hdr(2), 0, 4, 0, 1, 300000, 1);
select func_input_pembayaran_peritem_cash(1, 1, 2, pg_temp.hdr(2), 0, 4, 0, 2, 100000, 1);

-- Bills ---------------------------------------------------------------------------------------
select is(func_input_tagihansiswa(1, 1, 4, 'X'), 4, 'four lines owed in class X up to October');
select results_eq($$select noinduk, ket, besar, bulan from qrtagihansiswa where kodesekolah = 1 order by noinduk, urut$$,
                  $$values ('26.001'::varchar, 'SPP Bulan Agustus 2026'::varchar, 50000::float8, 'Agustus'::varchar),
                           ('26.001', 'SPP Bulan Oktober 2026', 200000, 'Oktober'),
                           ('26.001', 'Uang Gedung (sisa)', 600000, ''),
                           ('26.001', 'Seragam - Buku', 100000, '')$$,
                  'Ani owes the rest of a part-paid, discounted month, an unpaid month, the installment remainder and an unpaid item; not the overpaid month, nor a later month, nor a voluntary type');
select is((select sum(besar) from qrtagihansiswa), 950000::float8, 'her total');
select is((select count(*) from qrtagihansiswa where noinduk in ('26.002', '26.003', '26.004')), 0::bigint,
          'nothing for a student who paid everything, one of another class, or one who left');

-- November is owed once the chosen month reaches it; a paid line cancelled is owed again.
select func_input_tagihansiswa(1, 1, 5, 'X');
select is((select string_agg(ket, ',' order by urut) from qrtagihansiswa where noinduk = '26.002'),
          'SPP Bulan November 2026', 'up to November: Budi owes November');
select func_input_tagihansiswa(1, 1, 7, 'X');
select is((select string_agg(ket, ',' order by urut) from qrtagihansiswa where noinduk = '26.002'),
          'SPP Bulan November 2026,SPP Bulan Desember 2026,SPP Bulan Januari 2027',
          'January falls in the second year');
select func_batal_pembayaran((select d.kode from tdtransaksi d where d.kodemtransaksi = pg_temp.hdr(2) and d.kodeuraianpembayaran = 2));
select func_input_tagihansiswa(1, 1, 5, 'X');
select is((select string_agg(ket || '=' || besar, ',' order by urut) from qrtagihansiswa where noinduk = '26.002'),
          'SPP Bulan November 2026=200000,Seragam - Buku=100000', 'a cancelled payment is owed again');

-- The work table per run ------------------------------------------------------------------------
-- Another workstation's run, written while this one holds its own.
insert into ttagihansiswabaris (kodeproses, kodesekolah, kodethnpelajaran, kodeperiode, kodejenispembayaran, ket, besar)
values (nextval('ttagihansiswa_proses_seq'), 1, 1, 3, 1, 'SPP Bulan Juli 2026', 200000);
select is((select count(*) from qrtagihansiswa where noinduk = '26.003'), 0::bigint, 'another run''s rows are not shown');
delete from ttagihansiswa;
select is((select count(*) from qrtagihansiswa), 0::bigint, 'emptying the work table empties this run');
select is((select count(*) from ttagihansiswabaris where kodeperiode = 3), 1::bigint, 'and leaves the other run''s rows');
select func_input_tagihansiswa(1, 1, 4, 'XI');
select results_eq($$select distinct noinduk from qrtagihansiswa$$, $$values ('26.003'::varchar)$$,
                  'a new run holds only its class');
select is((select count(*) from ttagihansiswabaris where kodeperiode = 3), 1::bigint + (select count(*) from ttagihansiswa),
          'the other run still there beside it');
-- A run left behind by a session that ended a day ago goes with the next run.
update ttagihansiswabaris set dibuat = now() - interval '2 days' where kodeproses <> current_setting('lumbara.tagihan_proses')::bigint;
select func_input_tagihansiswa(1, 1, 4, 'XI');
select is((select count(*) from ttagihansiswabaris), (select count(*) from ttagihansiswa), 'stale runs are removed');

-- Payment report -----------------------------------------------------------------------------
-- A cash-book entry and a payment of the other school on the same days stay out.
insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, ke, tgl) values
    (nextval('tmtransaksi_kode_seq'), 1, 1, 0, 0, date '2026-09-05');
insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, total, ket3, ispembayaran)
values (nextval('tdtransaksi_kode_seq'), currval('tmtransaksi_kode_seq'), 0, 77000, 'Listrik', false);
select is((select sum(total) from qrlaporanpembayaran where kodesekolah = 1 and kodethnpelajaran = 1
           and tgl >= date '2026-09-01' and tgl <= date '2026-09-30'),
          (select sum(d.total) from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi
           where m.kodeperiode <> 0 and d.ispembayaran and m.tgl between date '2026-09-01' and date '2026-09-30'),
          'the report''s total is the sum of the payment lines of the range');
select is((select sum(total) from qrlaporanpembayaran where kodesekolah = 1 and tgl >= date '2026-09-01' and tgl <= date '2026-09-30'),
          3350000::float8, 'written out: Ani 1,250,000 and Budi 2,100,000 (a cancelled line gone)');
select results_eq($$select noinduk, skelas, ket3, besar, potongan, total, opt from qrlaporanpembayaran
                    where kodeperiode = 1 and kodejenispembayaran = 1 and kodebulan = 2$$,
                  $$values ('26.001'::varchar, 'X'::text, 'SPP Bulan Agustus 2026'::text, 200000::float8, 50000::float8, 100000::float8, 'Kasir Satu'::varchar)$$,
                  'a line with its student, class, what it paid against and the cashier');

-- Kitchen report ---------------------------------------------------------------------------------
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, besar)
values (1, 1, 1, 1, 2, 300000), (1, 1, 2, 1, 2, 300000), (1, 1, 1, 2, 2, 300000);
select func_input_pembayaran_dapur(1, 1, 1, pg_temp.hdr(1), 0, 2, 1, 300000);
select func_input_pembayaran_dapur(1, 1, 2, pg_temp.hdr(2), 0, 2, 1, 300000);
-- Ani moves to the other kitchen; her line paid before stays with the first.
update tperiode set kodedapur = 2 where kode = 1;
select func_input_pembayaran_dapur(1, 1, 1, pg_temp.hdr(1), 0, 2, 2, 300000);
select results_eq($$select kodedapur, dapur, noinduk, ket1, total from qrlaporandapur
                    where kodesekolah = 1 and kodethnpelajaran = 1 and kodejenispembayaran = 2 order by kodedapur, noinduk, kodebulan$$,
                  $$values (1::bigint, 'Dapur Putra'::varchar, '26.001'::varchar, 'Uang Makan Bulan Juli 2026 (Dapur Putra)'::text, 300000::float8),
                           (2, 'Dapur Putra 2', '26.001', 'Uang Makan Bulan Agustus 2026 (Dapur Putra 2)', 300000),
                           (2, 'Dapur Putra 2', '26.002', 'Uang Makan Bulan Juli 2026 (Dapur Putra 2)', 300000)$$,
                  'each kitchen line under the kitchen it was paid to, a name inside another''s taking none of its lines');
select is((select count(*) from qrlaporandapur where kodejenispembayaran <> 2), 0::bigint, 'only kitchen fees');

-- Columns the windows read.
select col_type_is(v, c, t, v || '.' || c) from (values
    ('qrlaporanpembayaran', 'kode', 'bigint'), ('qrlaporanpembayaran', 'tgl', 'date'), ('qrlaporanpembayaran', 'ket3', 'text'),
    ('qrlaporanpembayaran', 'nokwitansi', 'text'), ('qrlaporanpembayaran', 'ketsms', 'character varying(200)'),
    ('qrlaporanpembayaran', 'total', 'double precision'), ('qrlaporanpembayaran', 'sekolah', 'character varying(150)'),
    ('qrlaporanpembayaran', 'noinduk', 'character varying(75)'), ('qrlaporanpembayaran', 'nama', 'character varying(150)'),
    ('qrlaporanpembayaran', 'skelas', 'text'), ('qrlaporanpembayaran', 'opt', 'character varying(100)'),
    ('qrtagihansiswa', 'kode', 'bigint'), ('qrtagihansiswa', 'kodeperiode', 'bigint'), ('qrtagihansiswa', 'ket', 'character varying(100)'),
    ('qrtagihansiswa', 'besar', 'double precision'), ('qrtagihansiswa', 'bulan', 'character varying(50)'),
    ('qrtagihansiswa', 'kodesekolah', 'bigint'), ('qrtagihansiswa', 'noinduk', 'character varying(75)'),
    ('qrtagihansiswa', 'nama', 'character varying(150)'), ('qrtagihansiswa', 'skelas', 'text'),
    ('qrlaporandapur', 'dapur', 'character varying(150)'), ('qrlaporandapur', 'ket1', 'text'),
    ('qrlaporandapur', 'kodedapur', 'bigint'), ('qrlaporandapur', 'skelas', 'text'), ('qrlaporandapur', 'tgl', 'date')) x(v, c, t);

select * from finish();
rollback;
