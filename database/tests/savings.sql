-- Savings: deposits and withdrawals as the savings window posts them. A withdrawal never takes
-- the balance below zero, to the rupiah, and no line holds an amount that is no whole rupiah
-- (a NaN balance would let every later withdrawal through).
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027'), (2, '2027/2028');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values (1, 1, 'K1', '26.001', 'Ani'), (2, 1, 'K2', '26.002', 'Budi');

create function pg_temp.hdr(siswa bigint, thn bigint, tgl date, ke bigint) returns bigint language sql as
$$ select func_ensure_savings_header(1, thn, siswa, tgl, ke) $$;
create function pg_temp.saldo(siswa bigint) returns numeric language sql as $$ select func_saldo_tabungan(siswa) $$;

select lives_ok($$select debettabungan(pg_temp.hdr(1, 1, '2026-07-10', 1), 0, 100000)$$, 'a deposit of 100,000');
select lives_ok($$select debettabungan(pg_temp.hdr(1, 2, '2027-07-10', 1), 0, 25000)$$, 'one of 25,000 the next year');
select is(pg_temp.saldo(1), 125000::numeric, 'the balance counts every year');

-- To the rupiah: one more than the balance is refused, the balance itself is paid out.
select throws_like($$select kredittabungan(pg_temp.hdr(1, 2, '2027-07-11', 1), 0, 125001)$$,
                   'Saldo tabungan tidak mencukupi%', 'one rupiah more than the balance');
select lives_ok($$select kredittabungan(pg_temp.hdr(1, 2, '2027-07-11', 1), 0, 125000)$$, 'exactly the balance');
select is(pg_temp.saldo(1), 0::numeric, 'leaves nothing');
select throws_like($$select kredittabungan(pg_temp.hdr(1, 2, '2027-07-11', 1), 0, 1)$$,
                   'Saldo tabungan tidak mencukupi%', 'not a rupiah more');
select throws_like($$select kredittabungan(pg_temp.hdr(2, 2, '2027-07-11', 1), 0, 1)$$,
                   'Saldo tabungan tidak mencukupi%', 'nothing from a student who never saved');

-- Amounts, as the window could send them.
create temporary table amounts (x text, setor text, tarik text);
insert into amounts values
    ('NaN', 'Besar setoran tidak sah: bukan angka rupiah', 'Besar penarikan tidak sah: bukan angka rupiah'),
    ('Infinity', 'Besar setoran tidak sah: bukan angka rupiah', 'Besar penarikan tidak sah: bukan angka rupiah'),
    ('1e308', 'Besar setoran terlalu besar: paling banyak Rp999.999.999.999', 'Besar penarikan terlalu besar: paling banyak Rp999.999.999.999'),
    ('100.5', 'Besar setoran harus rupiah utuh, tanpa pecahan', 'Besar penarikan harus rupiah utuh, tanpa pecahan'),
    ('0', 'Besar setoran harus lebih dari 0', 'Besar penarikan harus lebih dari 0'),
    ('-5000', 'Besar setoran harus lebih dari 0', 'Besar penarikan harus lebih dari 0');
select debettabungan(pg_temp.hdr(2, 1, '2026-07-12', 1), 0, 50000);
select throws_ok(format('select debettabungan(pg_temp.hdr(2, 1, %L, 1), 0, %L::float8)', '2026-07-12', x), 'P0001', setor, 'deposit ' || x)
from amounts;
select throws_ok(format('select kredittabungan(pg_temp.hdr(2, 1, %L, 1), 0, %L::float8)', '2026-07-12', x), 'P0001', tarik, 'withdrawal ' || x)
from amounts;
select is(pg_temp.saldo(2), 50000::numeric, 'Budi''s balance is untouched by all of them');
select throws_ok($$insert into tdtabungan (kodemtabungan, sandi, debet) values (pg_temp.hdr(2, 1, '2026-07-12', 1), 'SETOR', 'NaN')$$,
                 'P0001', 'Besar setoran tidak sah: bukan angka rupiah', 'nor by a plain insert');
select throws_like($$select kredittabungan(pg_temp.hdr(2, 1, '2026-07-12', 1), 0, 50001)$$,
                   'Saldo tabungan tidak mencukupi%', 'and his limit is still his balance');

-- A withdrawal is audited with the balance before and after.
select results_eq($$select aksi::text, sebelum, sesudah from taudit where aksi = 'penarikan tabungan' order by kode$$,
                  $$values ('penarikan tabungan', 125000::float8, 0::float8)$$, 'the withdrawal in the audit trail');

select * from finish();
rollback;
