-- A cashier's daily closing: the day's receipts, lines by type, the lines cancelled, savings in
-- and out, and the cash that should be in the drawer; stored once per cashier and day. Every
-- call is sent as the window sends it. The suite's own login is cashier 1 (his role), so the
-- trail names him as it names a cashier at the desk.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '26.001', 'Ani'), (2, 1, 'K2', '26.002', 'Budi');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa) values (1, 1, 1, 1), (2, 1, 1, 2);
insert into tuser (kode, usr, nama, kodesekolah, peran) values
    (1, 'kasir', 'Kasir Satu', 1, null), (2, 'kasir2', 'Kasir Dua', 1, null);
-- Both cashiers hold the desk, the savings and the closing.
insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus)
select u, m, m, 1, true from unnest(array[1, 2]) u,
    unnest(array['AdvToolBar12', 'AdvToolBar16', 'AdvToolBar17', 'AdvToolBar54']) m;
-- The suite's login works as the cashier named (his role).
create function pg_temp.sebagai(p_kode bigint) returns void language sql as $$
    update tuser set peran = null where kode in (1, 2);
    update tuser set peran = session_user where kode = p_kode;
    delete from tsuperuser where kode = 99;
$$;
create function pg_temp.sebagai_super() returns void language sql as $$
    update tuser set peran = null where kode in (1, 2);
    insert into tsuperuser (kode, usr, pwd, peran) values (99, 'kepala', '', session_user)
    on conflict (kode) do nothing;
$$;
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, kodesekolah) values
    (1, 0, 'SPP', true, false, 1), (3, 0, 'Uang Gedung', false, true, 1);
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar) values
    (1, 1, 1, 1, 1, 0, 350000), (1, 1, 1, 2, 1, 0, 350000), (1, 1, 1, 0, 3, 0, 2500000),
    (1, 1, 2, 1, 1, 0, 350000);

-- Cashier 1 on 10 July: Ani's receipt (July and August SPP, an installment), Budi's receipt
-- (July SPP); then Ani's August line is cancelled. Cashier 2 takes a payment of his own.
select pg_temp.sebagai(2);
create temporary table h3 as select * from func_ensure_payment_header(1, 1, 1, date '2026-07-10', 2, 2, 'meja-2');
select func_input_pembayaran_angsuran(1, 1, 1, (select kode from h3), 0, 3, 0, 100000, 2);
select pg_temp.sebagai(1);
create temporary table h1 as select * from func_ensure_payment_header(1, 1, 1, date '2026-07-10', 1, 1, 'meja-1');
create temporary table h2 as select * from func_ensure_payment_header(1, 1, 2, date '2026-07-10', 1, 1, 'meja-1');
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h1), 0, 1, 1, 350000);
create temporary table agustus as
    select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h1), 0, 1, 2, 350000) as kode;
select func_input_pembayaran_angsuran(1, 1, 1, (select kode from h1), 0, 3, 0, 500000, 1);
select func_input_pembayaran_bulanan(1, 1, 2, (select kode from h2), 0, 1, 1, 300000);
select lives_ok($$select func_batal_pembayaran((select kode from agustus), null, 'meja-1')$$,
                'August is cancelled at its own desk session');
-- Savings on that day: Ani deposits 75,000 and Budi 20,000; Ani takes 30,000 out.
select debettabungan(func_ensure_savings_header(1, 1, 1, date '2026-07-10', 1), 0, 75000);
select debettabungan(func_ensure_savings_header(1, 1, 2, date '2026-07-10', 1), 0, 20000);
select kredittabungan(func_ensure_savings_header(1, 1, 1, date '2026-07-10', 1), 0, 30000);
-- ... and a deposit of the next day, which is not this day's.
select debettabungan(func_ensure_savings_header(1, 1, 1, date '2026-07-11', 1), 0, 5000);

-- The window's statements.
prepare ringkasan(bigint, bigint, date) as select * from func_kasir_harian($1, $2, $3);
prepare tutup(bigint, bigint, date, numeric) as select func_tutup_kasir($1, $2, $3, $4);

select results_eq($$execute ringkasan(1, 1, '2026-07-10')$$,
                  $$values (2::bigint, (select nokwitansi from h1), (select nokwitansi from h2),
                            3::bigint, 1150000::numeric, 1::bigint, 350000::numeric,
                            95000::numeric, 30000::numeric, 1215000::numeric)$$,
                  'two receipts, three lines standing, one cancelled, savings in and out');
select results_eq($$select jenispembayaran, jumlah, total from func_kasir_harian_jenis(1, 1, '2026-07-10')$$,
                  $$values ('SPP'::text, 2::bigint, 650000::numeric), ('Uang Gedung', 1, 500000)$$,
                  'the lines by payment type');
select results_eq($$select nokwitansi, total, pengguna from func_kasir_harian_batal(1, 1, '2026-07-10')$$,
                  $$values ((select nokwitansi from h1), 350000::numeric, 'Kasir Satu'::text)$$,
                  'the cancelled line, with its receipt and who cancelled it');
select results_eq($$execute ringkasan(1, 2, '2026-07-10')$$,
                  $$values (1::bigint, (select nokwitansi from h3), (select nokwitansi from h3),
                            1::bigint, 100000::numeric, 0::bigint, 0::numeric, 0::numeric,
                            0::numeric, 100000::numeric)$$,
                  'the other cashier''s day is his own');
select results_eq($$execute ringkasan(1, 1, '2026-07-12')$$,
                  $$values (0::bigint, null::text, null::text, 0::bigint, 0::numeric, 0::bigint,
                            0::numeric, 0::numeric, 0::numeric, 0::numeric)$$,
                  'a day without takings closes at nothing');

-- Closing: the counted cash against what should be there; stored once.
select throws_ok($$execute tutup(1, 1, '2026-07-10', -1)$$, '23514', null, 'a negative count is refused');
select throws_ok($$execute tutup(1, 1, '2026-07-10', 1000.5)$$, '23514', null, 'a fraction of a rupiah is refused');
select throws_ok($$execute tutup(1, 1, '2026-07-10', null)$$, '23514', null, 'no count is refused');
select throws_ok($$execute tutup(1, 1, current_date + 1, 0)$$, '23514', null, 'a day still to come is refused');
create temporary table pertama as select func_tutup_kasir(1, 1, '2026-07-10', 1210000) as kode;
select results_eq($$select seharusnya, dihitung, selisih, jumlahkwitansi, totalbatal from ttutupkasir where kode = (select kode from pertama)$$,
                  $$values (1215000::numeric, 1210000::numeric, -5000::numeric, 2::bigint, 350000::numeric)$$,
                  'stored with the server''s figures and the difference');
select is((select count(*) from taudit where aksi = 'tutup kasir' and kodedata = (select kode from pertama)),
          1::bigint, 'written to the trail');
select is((execute_tutup.kode), (select kode from pertama), 'a second closing answers the first')
from (select func_tutup_kasir(1, 1, '2026-07-10', 999999) as kode) execute_tutup;
select is((select dihitung from ttutupkasir where kodeuser = 1 and tgl = '2026-07-10'), 1210000::numeric,
          '... and stores nothing of its own');
select is((select count(*) from ttutupkasir), 1::bigint, 'one closing for the cashier and day');

-- What is stored stays.
select throws_ok($$update ttutupkasir set dihitung = 1215000$$, 'P0001', null, 'a closing cannot be changed');
select throws_ok($$delete from ttutupkasir$$, 'P0001', null, 'nor removed');
select throws_ok($$delete from tbatalbayar$$, 'P0001', null, 'a cancellation''s record stays');
select throws_ok($$insert into ttutupkasir (kodesekolah, kodeuser, tgl, jumlahkwitansi, jumlahbaris, totalpembayaran, jumlahbatal, totalbatal, setoran, penarikan, seharusnya, dihitung, selisih)
                   values (1, 2, '2026-07-10', 0, 0, 0, 0, 0, 0, 0, 100000, 100000, 5)$$,
                 '23514', null, 'a difference that is not counted less expected is refused');


-- A closed day stays closed: cashier 1's 10 July takes no line, header, cancellation, savings
-- movement or cash entry any more; the closing is named.
select throws_like($$select func_input_pembayaran_bulanan(1, 1, 2, (select kode from h2), 0, 1, 1, 50000)$$,
                   'Kasir Kasir Satu sudah ditutup untuk tanggal 10-07-2026 (Tutup Kasir no. %',
                   'a line on a receipt of the closed day');
select throws_ok($$select func_ensure_payment_header(1, 1, 2, date '2026-07-10', 5, 1, 'meja-1')$$,
                 '55000', null, 'a new receipt dated the closed day');
create temporary table juli as
    select d.kode from tdtransaksi d where d.kodemtransaksi = (select kode from h1) order by d.kode limit 1;
select throws_ok($$select func_batal_pembayaran((select kode from juli), null, 'meja-1')$$,
                 '55000', null, 'a cancellation of the closed day''s line');
select throws_ok($$select debettabungan(func_ensure_savings_header(1, 1, 1, date '2026-07-10', 1), 0, 1000)$$,
                 '55000', null, 'a deposit dated the closed day');
select throws_ok($$select kredittabungan(func_ensure_savings_header(1, 1, 1, date '2026-07-10', 1), 0, 1000)$$,
                 '55000', null, 'a withdrawal dated the closed day');
select throws_ok($$select func_buat_header_kas(1, 1, date '2026-07-10', 1)$$,
                 '55000', null, 'a cash entry dated the closed day');
select results_eq($$select jumlahbaris, totalpembayaran, setoran from func_kasir_harian(1, 1, '2026-07-10')$$,
                  $$select jumlahbaris, totalpembayaran, setoran from ttutupkasir where kode = (select kode from pertama)$$,
                  'the day''s figures are still the closing''s');
select results_eq($$select jenispembayaran, jumlah, total from ttutupkasirjenis
                    where kodetutupkasir = (select kode from pertama) order by kodejenispembayaran$$,
                  $$values ('SPP'::text, 2::bigint, 650000::numeric), ('Uang Gedung', 1, 500000)$$,
                  'the closing keeps its lines by type');
-- The other cashier's day is his own, and still open; the next day is open too.
select pg_temp.sebagai(2);
select lives_ok($$select func_input_pembayaran_angsuran(1, 1, 1, (select kode from h3), 0, 3, 0, 1000, 3)$$,
                'the other cashier posts on the same day');
select pg_temp.sebagai(1);
select lives_ok($$select func_ensure_payment_header(1, 1, 2, date '2026-07-11', 1, 1, 'meja-1')$$,
                'the next day is open');

-- Only a super-user reopens, with a reason, and the trail says who and why.
select throws_ok($$select func_buka_tutup_kasir((select kode from pertama), 'salah hitung')$$,
                 '42501', null, 'a cashier cannot reopen his closing');
select pg_temp.sebagai_super();
select throws_ok($$select func_buka_tutup_kasir((select kode from pertama), ' ')$$,
                 '23514', null, 'a reopening needs its reason');
select lives_ok($$select func_buka_tutup_kasir((select kode from pertama), 'salah hitung')$$,
                'the super-user reopens the closing');
select results_eq($$select aksi::text, pengguna = session_user, keterangan from taudit where tabel = 'ttutupkasir'
                    and kodedata = (select kode from pertama) order by kode$$,
                  $$values ('tutup kasir'::text, true, 'kasir 1, 10-07-2026'),
                           ('buka tutup kasir', true, 'kasir 1, 10-07-2026: salah hitung')$$,
                  'closed and reopened, both in the trail');
select throws_ok($$update ttutupkasir set dibuka = null where kode = (select kode from pertama)$$,
                 'P0001', null, 'a reopened closing stays reopened');
select throws_ok($$select func_buka_tutup_kasir((select kode from pertama), 'lagi')$$,
                 '55000', null, 'and is reopened once');
-- Open again: cashier 1 posts, and closes the day anew with the new figures.
select pg_temp.sebagai(1);
select lives_ok($$select func_input_pembayaran_bulanan(1, 1, 2, (select kode from h2), 0, 1, 1, 50000)$$,
                'the reopened day takes a line again');
create temporary table kedua as select func_tutup_kasir(1, 1, '2026-07-10', 1265000) as kode;
select isnt((select kode from kedua), (select kode from pertama), 'closed again, as a closing of its own');
select results_eq($$select totalpembayaran, seharusnya, selisih from ttutupkasir where kode = (select kode from kedua)$$,
                  $$values (1200000::numeric, 1265000::numeric, 0::numeric)$$,
                  'with the figures of the day as it stands');
select pg_temp.sebagai_super();
update tuser set peran = null where kode in (1, 2);
delete from tsuperuser where kode = 99;

-- A workstation writes neither table itself: on a staff member's role a closing of its own
-- figures, or a cancellation that never happened, is refused (only the server's functions and
-- the cancellation's trigger write them).
create role uji_staf_kasir;
grant lumbara_staff to uji_staf_kasir;
grant uji_staf_kasir to current_user;
set local role uji_staf_kasir;
select throws_ok($$insert into ttutupkasir (kodesekolah, kodeuser, tgl, jumlahkwitansi, jumlahbaris, totalpembayaran, jumlahbatal, totalbatal, setoran, penarikan, seharusnya, dihitung, selisih)
                   values (1, 2, '2026-07-11', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0)$$,
                 '42501', null, 'a closing written by a workstation is refused');
select throws_ok($$insert into tbatalbayar (kodedtransaksi, kodemtransaksi, kodesekolah, kodeuserkasir, tgl, nokwitansi, kodejenispembayaran, total)
                   values (1, 1, 1, 1, '2026-07-10', 'X', 1, 500000)$$,
                 '42501', null, 'a cancellation written by a workstation is refused');
select throws_ok($$insert into ttutupkasirjenis (kodetutupkasir, kodesekolah, kodejenispembayaran, jenispembayaran, jumlah, total)
                   values ((select min(kode) from ttutupkasir), 1, 1, 'SPP', 1, 1)$$,
                 '42501', null, 'a closing''s line by type written by a workstation is refused');
select throws_ok($$update ttutupkasir set dibuka = now(), pembuka = 'saya' where dibuka is null$$,
                 '42501', null, 'so is a reopening written by a workstation');
reset role;

select * from finish();
rollback;
