-- Hand entries of the cash book go to a real account other than cash itself, and posting moves
-- exactly the lines of one school that the user was shown, counted, into the ledger.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'Pondok Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tuser (kode, usr, kodesekolah) values (1, 'tu', 1);
insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi)
select k, case when k < 110 then 1 else 2 end, 1, 0, 1, 0, date '2026-07-12', '' from generate_series(101, 112) k;

-- The account "-" and the cash account itself are refused; nothing is written.
select throws_ok($$select func_input_buku_kas_masuk(101, 0, 750000, 'Sewa aula')$$,
                 'P0001', 'Pilih Dahulu Perkiraan', 'a receipt on the account "-"');
select throws_ok($$select func_input_buku_kas_keluar(101, 0, 0, 0, 120000, 'Kertas')$$,
                 'P0001', 'Pilih Dahulu Perkiraan', 'a disbursement on the account "-"');
select throws_ok($$select func_input_buku_kas_masuk(101, func_akun_kas(), 750000, 'Sewa aula')$$,
                 'P0001', 'Perkiraan tidak boleh akun kas itu sendiri', 'a receipt on the cash account');
select throws_ok($$select func_input_buku_kas_keluar(101, func_akun_kas(), 0, 0, 120000, 'Kertas')$$,
                 'P0001', 'Perkiraan tidak boleh akun kas itu sendiri', 'a disbursement on the cash account');
select throws_ok($$select func_input_buku_kas_masuk(101, 4201, 'NaN', 'Sewa aula')$$,
                 'P0001', 'Besar tidak sah: bukan angka rupiah', 'an amount that is no number');
select throws_ok($$select func_input_buku_kas_masuk(101, 4201, 1e308, 'Sewa aula')$$,
                 'P0001', null, 'an amount beyond the bound');
select throws_ok($$select func_input_buku_kas_masuk(101, 4201, 0, 'Sewa aula')$$,
                 'P0001', 'Besar harus lebih dari 0', 'a receipt of 0');
select throws_ok($$select func_input_buku_kas_keluar(101, 5202, 0, 0, -120000, 'Kertas')$$,
                 'P0001', 'Besar harus lebih dari 0', 'a negative disbursement');
select throws_ok($$select func_input_buku_kas_keluar(101, 5202, 0, 0, 120000.5, 'Kertas')$$,
                 'P0001', 'Besar harus rupiah utuh, tanpa pecahan', 'a disbursement with a fraction');
select is((select count(*) from tdtransaksi), 0::bigint, 'nothing written');

-- School 1: two receipts and a disbursement; school 2: one receipt.
select func_input_buku_kas_masuk(101, 4201, 750000, 'Sewa aula');
select func_input_buku_kas_masuk(102, 3101, 500000, 'Setoran modal');
select func_input_buku_kas_keluar(103, 5202, 0, 0, 120000, 'Kertas dan tinta');
select func_input_buku_kas_masuk(110, 4201, 90000, 'Sewa lapangan');

select results_eq($$select jumlah, masuk, keluar from func_belum_posting(1)$$,
                  $$values (3::bigint, 1250000::float8, 120000::float8)$$, 'what posting would move for school 1');
create temporary table shown as select * from func_belum_posting(1);
-- Another desk enters a line after the user was shown the count.
select func_input_buku_kas_masuk(104, 4201, 10000, 'Sewa kursi');
select results_eq($$select * from func_posting_buku_kas(1, (select sampai from shown))$$,
                  $$values (3::bigint, 1250000::float8, 120000::float8)$$, 'posting moves what was shown');
select results_eq($$select kodesekolah, count(*) filter (where d.ispost), count(*) filter (where not d.ispost)
                    from tdtransaksi d join tmtransaksi m on m.kode = d.kodemtransaksi group by 1 order by 1$$,
                  $$values (1::bigint, 3::bigint, 1::bigint), (2, 0, 1)$$,
                  'the later line and the other school''s line wait');
select results_eq($$select * from func_posting_buku_kas(1, (select sampai from shown))$$,
                  $$values (0::bigint, 0::float8, 0::float8)$$, 'posting twice changes nothing');
select is((select count(*) from taudit where aksi = 'posting buku kas'), 1::bigint, 'one posting in the audit trail');
-- The balance sheet balances after posting.
select is((select sum(debet) - sum(kredit) from qrneraca), 0::float8, 'the balance sheet balances');

select * from finish();
rollback;
