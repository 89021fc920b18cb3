-- "Bayar Total": how a lump sum is shared over a student's open obligations, and how it is
-- posted. Every call is the statement the window sends, with its values written out.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmdapur (kode, kodesekolah, dapur) values (1, 1, 'Dapur Putra');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values (1, 1, 'K1', '26.001', 'Ani');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodedapur) values (1, 1, 1, 1, 1);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, isdapur, kodesekolah) values
    (1, 0, 'SPP', true, false, false, false, false, 1),
    (2, 0, 'Uang Makan', true, false, false, false, true, 1),
    (3, 0, 'Uang Gedung', false, true, false, false, false, 1),
    (4, 0, 'Buku dan Seragam', false, false, true, false, false, 1),
    (5, 0, 'Infaq', false, false, false, true, false, 1);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values (1, '1', 'Seragam', 1);
-- Ani owes SPP 300,000 a month from July to October (August with a discount of 50,000), the
-- kitchen 200,000 in July and August, Uang Gedung 1,000,000 and Seragam 400,000: 2,950,000.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar, potongan) values
    (1, 1, 1, 1, 1, 0, 300000, 0), (1, 1, 1, 2, 1, 0, 300000, 50000),
    (1, 1, 1, 3, 1, 0, 300000, 0), (1, 1, 1, 4, 1, 0, 300000, 0),
    (1, 1, 1, 1, 2, 0, 200000, 0), (1, 1, 1, 2, 2, 0, 200000, 0),
    (1, 1, 1, 0, 3, 0, 1000000, 0), (1, 1, 1, 0, 4, 1, 400000, 0);

-- The proposal as the window asks for it, on 15 September 2026 (July to September are due).
create function pg_temp.usul(p_diterima float8, p_urutan text[] default null,
                             p_kunci text[] default null, p_besar float8[] default null)
returns table (kunci text, rincian text, sisa float8, bayar float8, terutang float8)
language sql as $$
    select kunci, jenispembayaran || ' ' || rincian, sisa, bayar, terutang
    from func_usulan_bayar_total(cast(1 as bigint), cast(1 as bigint), cast(1 as bigint),
                                 cast('2026-09-15' as date), cast(p_diterima as double precision),
                                 cast(p_urutan as text[]), cast(p_kunci as text[]),
                                 cast(p_besar as double precision[]))
$$;

-- Allocation --------------------------------------------------------------------------------
select results_eq($$select * from pg_temp.usul(1000000)$$,
    $$values ('1/1/0', 'SPP Bulan Juli 2026', 300000::float8, 300000::float8, 0::float8),
             ('1/2/0', 'SPP Bulan Agustus 2026', 250000, 250000, 0),
             ('1/3/0', 'SPP Bulan September 2026', 300000, 300000, 0),
             ('2/1/0', 'Uang Makan Bulan Juli 2026', 200000, 150000, 50000),
             ('2/2/0', 'Uang Makan Bulan Agustus 2026', 200000, 0, 200000),
             ('3/0/0', 'Uang Gedung Angsuran', 1000000, 0, 1000000),
             ('4/0/1', 'Buku dan Seragam Seragam', 400000, 0, 400000),
             ('1/4/0', 'SPP Bulan Oktober 2026', 300000, 0, 300000)$$,
    'monthly fees before the kitchen before installments and items, oldest month first, the '
    'discount taken off August, the last line paid in part, a month not yet due last');

select results_eq($$select sum(bayar), sum(terutang), count(*) filter (where bayar = sisa) from pg_temp.usul(5000000)$$,
    $$values (2950000::float8, 0::float8, 8::bigint)$$,
    'an amount larger than all that is owed pays every line in full, no more');

select results_eq($$select kunci, bayar from pg_temp.usul(700000, array['4/0/1', '2/2/0']) where bayar > 0$$,
    $$values ('4/0/1', 400000::float8), ('2/2/0', 200000), ('1/1/0', 100000)$$,
    'the cashier''s order first, then the server''s');
select results_eq($$select kunci, bayar from pg_temp.usul(700000, null, array['3/0/0'], array[500000]) where bayar > 0$$,
    $$values ('1/1/0', 200000::float8), ('3/0/0', 500000)$$,
    'an amount the cashier fixed is kept; the rest of the money fills the other lines');

-- The types' order is a setting of each type.
update tmjenispembayaran set urutbayar = 9 where kode = 1;
select results_eq($$select kunci from pg_temp.usul(450000) where bayar > 0$$,
    $$values ('2/1/0'), ('2/2/0'), ('3/0/0')$$, 'SPP put after the others waits');
update tmjenispembayaran set urutbayar = null where kode = 1;
select throws_ok($$update tmjenispembayaran set urutbayar = 0 where kode = 1$$, '23514', null,
                 'an order outside 1 to 99 is refused');

select throws_ok($$select * from pg_temp.usul(-1)$$, 'P0001', 'Uang diterima tidak boleh negatif', 'a negative amount');
select throws_ok($$select * from pg_temp.usul(100.5)$$, 'P0001', 'Uang diterima harus rupiah utuh, tanpa pecahan', 'a fraction');
select throws_ok($$select * from pg_temp.usul(100000, null, array['3/0/0'], array[-5])$$, 'P0001',
                 'Besar pembayaran tidak boleh negatif', 'a negative fixed amount');

-- Posting -------------------------------------------------------------------------------------
-- As the window sends it: the lines with an amount, in its order, and where the rest goes.
create function pg_temp.bayar(p_sesi text, p_diterima float8, p_jenis text, p_bulan text, p_uraian text,
                              p_besar text, p_sisa text, p_sukarela bigint default 0)
returns table (kode bigint, ke bigint, nokwitansi text, kembali float8)
language sql as $$
    select kode, ke, nokwitansi, kembali
    from func_bayar_total(cast(1 as bigint), cast(1 as bigint), cast(1 as bigint),
                          cast('2026-09-15' as date), cast(1 as bigint), cast(1 as bigint),
                          cast(p_sesi as text), cast(p_diterima as double precision),
                          cast(p_jenis as bigint[]), cast(p_bulan as bigint[]),
                          cast(p_uraian as bigint[]), cast(p_besar as double precision[]),
                          cast(p_sisa as text), cast(p_sukarela as bigint))
$$;
create function pg_temp.lines() returns bigint language sql as $$ select count(*) from tdtransaksi $$;

-- Refused before anything is written, and nothing stays of a refused lump sum.
create temporary table refused (what text, call text, msg text);
insert into refused values
    ('lines above the money', $$pg_temp.bayar('A', 500000, '{1,1}', '{1,2}', '{0,0}', '{300000,250000}', 'kembali')$$,
     'Jumlah pembayaran Rp550.000 melebihi uang diterima Rp500.000'),
    ('a line above what is owed', $$pg_temp.bayar('A', 900000, '{1,2}', '{1,1}', '{0,0}', '{300000,200001}', 'kembali')$$,
     'Pembayaran Uang Makan bulan Juli sebesar Rp200.001 melebihi sisa tagihan Rp200.000'),
    ('a month owed nothing', $$pg_temp.bayar('A', 900000, '{1,1}', '{1,5}', '{0,0}', '{300000,1}', 'kembali')$$,
     'Siswa ini tidak memiliki tagihan SPP bulan November'),
    ('a voluntary line', $$pg_temp.bayar('A', 900000, '{1,5}', '{1,0}', '{0,0}', '{300000,1000}', 'kembali')$$,
     'Jenis pembayaran Infaq tidak dibayar dengan Bayar Total'),
    ('a line of 0', $$pg_temp.bayar('A', 900000, '{1,1}', '{1,2}', '{0,0}', '{300000,0}', 'kembali')$$,
     'Besar pembayaran harus lebih dari 0'),
    ('a line with a fraction', $$pg_temp.bayar('A', 900000, '{1}', '{1}', '{0}', '{0.5}', 'kembali')$$,
     'Besar pembayaran harus rupiah utuh, tanpa pecahan'),
    ('nothing to pay', $$pg_temp.bayar('A', 900000, '{}', '{}', '{}', '{}', 'tabungan')$$,
     'Tidak ada tagihan yang dibayar'),
    ('arrays of other lengths', $$pg_temp.bayar('A', 900000, '{1,1}', '{1}', '{0,0}', '{1,1}', 'kembali')$$,
     'Baris pembayaran tidak lengkap'),
    ('the rest nowhere', $$pg_temp.bayar('A', 900000, '{1}', '{1}', '{0}', '{300000}', 'hilang')$$,
     'Sisa uang harus kembali, tabungan atau sukarela'),
    ('the rest as a voluntary payment of no voluntary type', $$pg_temp.bayar('A', 900000, '{1}', '{1}', '{0}', '{300000}', 'sukarela', 1)$$,
     'Pilih jenis pembayaran sukarela untuk sisa uang'),
    ('no money', $$pg_temp.bayar('A', 0, '{1}', '{1}', '{0}', '{300000}', 'kembali')$$,
     'Uang diterima harus lebih dari 0');
select throws_ok('select * from ' || call, 'P0001', msg, what) from refused;
select is(pg_temp.lines(), 0::bigint, 'no line stayed');
select is((select count(*) from tmtransaksi), 0::bigint, 'nor a header');

-- 1,000,000 as proposed: one header, each line through its kind's function; the change back.
create temporary table a as
select * from pg_temp.bayar('A', 1000000, '{1,1,1,2}', '{1,2,3,1}', '{0,0,0,0}',
                            '{300000,250000,300000,150000}', 'kembali');
select results_eq($$select ke, nokwitansi, kembali from a$$,
                  $$values (1::bigint, '126.00115092026-1', 0::float8)$$, 'Ke 1, its receipt number, no change');
select results_eq($$select d.kodemtransaksi = (select kode from a), d.ket1, d.total, d.besar, d.potongan, d.kodedapur
                    from tdtransaksi d order by d.kode$$,
    $$values (true, 'SPP Bulan Juli 2026', 300000::float8, 300000::float8, 0::float8, 0::bigint),
             (true, 'SPP Bulan Agustus 2026', 250000, 300000, 50000, 0),
             (true, 'SPP Bulan September 2026', 300000, 300000, 0, 0),
             (true, 'Uang Makan Bulan Juli 2026 (Dapur Putra)', 150000, 200000, 0, 1)$$,
    'the lines under the one header as the desk''s functions write them: the discount kept, the kitchen named');
select is((select total from qrtotalpembayaran where kodeperiode = 1 and ke = 1 and tgl = '2026-09-15'),
          1000000::float8, 'one receipt of 1,000,000');
select is((select count(*) from taudit where aksi = 'pembayaran'), 4::bigint, 'each line in the audit trail');

-- Two desks propose for Ani at the same moment; desk B posts after desk A.
create temporary table b_usul as select * from pg_temp.usul(250000);
select results_eq($$select kunci, bayar from b_usul where bayar > 0$$,
                  $$values ('2/1/0', 50000::float8), ('2/2/0', 200000)$$, 'what desk B was shown');
select lives_ok($$select * from pg_temp.bayar('A', 50000, '{2}', '{1}', '{0}', '{50000}', 'kembali')$$,
                'desk A pays the rest of July''s kitchen');
-- (B's cashier put August first: its line goes in before July's is refused.)
select throws_ok($$select * from pg_temp.bayar('B', 250000, '{2,2}', '{2,1}', '{0,0}', '{200000,50000}', 'kembali')$$,
                 'P0001', 'Tagihan Uang Makan bulan Juli sudah lunas', 'desk B''s lump sum is refused whole');
select results_eq($$select kodebulan, sum(total) from tdtransaksi where kodejenispembayaran = 2 group by kodebulan$$,
                  $$values (1::bigint, 200000::float8)$$, 'July''s kitchen is paid once, August''s not at all');
select is((select count(*) from tmtransaksi), 1::bigint, 'desk B kept no header');
select results_eq($$select kunci, bayar from pg_temp.usul(250000) where bayar > 0$$,
                  $$values ('2/2/0', 200000::float8), ('3/0/0', 50000)$$, 'asked again, desk B is shown what is left');

-- The whole installment in one go is cash; an item in part is a part payment.
select lives_ok($$select * from pg_temp.bayar('A', 1200000, '{3,4}', '{0,0}', '{0,1}', '{1000000,100000}', 'kembali')$$,
                'Uang Gedung whole and Seragam in part');
select results_eq($$select ket1, angsuranke from tdtransaksi where kodejenispembayaran in (3, 4) order by kode$$,
                  $$values ('Uang Gedung Lunas (Pembayaran Ke-1)', 1::bigint), ('Buku dan Seragam - Seragam (Sebagian Ke-1)', 1)$$,
                  'each through its kind''s whole-bill or part function');
select is((select kembali from pg_temp.bayar('A', 150000, '{4}', '{0}', '{1}', '{100000}', 'kembali')), 50000::float8,
          'what is left is handed back as change, posted nowhere');

-- More than all that is owed: the rest is a voluntary payment on the receipt, or savings.
select lives_ok($$select * from pg_temp.bayar('A', 600000, '{1,4}', '{4,0}', '{0,1}', '{300000,200000}', 'sukarela', 5)$$,
                'the rest as Infaq');
select results_eq($$select ket1, total from tdtransaksi where kodejenispembayaran = 5$$,
                  $$values ('Infaq (Ke-1)', 100000::float8)$$, 'a voluntary line of the rest');
select throws_ok($$select * from pg_temp.bayar('A', 100000, '{1}', '{1}', '{0}', '{1}', 'tabungan')$$,
                 'P0001', 'Tagihan SPP bulan Juli sudah lunas', 'nothing more is taken against a paid month');
select lives_ok($$select * from pg_temp.bayar('A', 250000, '{2}', '{2}', '{0}', '{200000}', 'tabungan')$$,
                'August''s kitchen and the rest to savings');
select results_eq($$select d.debet from tdtabungan d join tmtabungan m on m.kode = d.kodemtabungan
                    where m.kodesiswa = 1 and m.tgl = '2026-09-15'$$,
                  $$values (50000::float8)$$, 'a deposit of the rest in Ani''s savings');
select is((select count(*) from func_tagihan_terbuka(1, 1, 1, '2026-09-15')), 0::bigint, 'Ani owes nothing now');
select is((select sum(total) from tdtransaksi), 2950000::float8 + 100000, 'all that was owed, once, and the Infaq');

select * from finish();
rollback;
