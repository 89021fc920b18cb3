-- Each person in their own school, as themselves. The suite's login acts as the person named
-- (its role is theirs), and sends each window's statement: another school's rows are not
-- there, a header under another person's code or school is refused, the desk's cancellation
-- without the password is its own open session's only, the guard passwords are counted and
-- kept as verifiers, and what was not audited is.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'Pondok Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '26.001', 'Ani'), (2, 2, 'P1', '26.101', 'Umar');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa) values (1, 1, 1, 1), (2, 1, 2, 2);
insert into tuser (kode, usr, nama, kodesekolah) values
    (1, 'kasir', 'Kasir SMA', 1), (2, 'tu', 'TU SMA', 1), (3, 'kasir2', 'Kasir Pondok', 2);
insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus) values
    (31, 3, 'AdvToolBar12', 'Transaksi Pembayaran', 1, true);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, kodesekolah) values
    (1, 0, 'SPP', true, false, 1), (2, 0, 'Syahriah', true, false, 2);
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar) values
    (1, 1, 1, 1, 1, 0, 350000), (1, 1, 1, 2, 1, 0, 350000), (2, 1, 2, 1, 2, 0, 400000);
-- A cancel password whose key the suite knows (as the hashing tool prints it).
update tpengaturan set nilai = '$argon2id$v=19$m=8,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$a3VuY2k'
where kunci = 'batal_password';

create function pg_temp.sebagai(p_kode bigint) returns void language sql as $$
    update tuser set peran = null where kode in (1, 2, 3);
    update tuser set peran = session_user where kode = p_kode;
$$;

create temporary table ob2 as select kode from tspembayaranpersiswa where kodesekolah = 2;

-- The Pondok's cashier takes a payment of his own.
select pg_temp.sebagai(3);
create temporary table hp as select * from func_ensure_payment_header(2, 1, 2, date '2026-07-10', 1, 3, 'meja-p');
create temporary table lp as
    select func_input_pembayaran_bulanan(2, 1, 2, (select kode from hp), 0, 2, 1, 400000) as kode;
select is((select count(*) from tsiswa where kodesekolah = 1), 0::bigint, 'the Pondok''s cashier sees no SMA student');

-- The SMA's cashier.
select pg_temp.sebagai(1);
select is((select count(*) from tsiswa where kode <> 0), 1::bigint, 'one student of his school');
select is((select count(*) from tdtransaksi), 0::bigint, 'no payment line of the Pondok');
select is((select count(*) from qrlaporanpembayaran where kodesekolah = 2), 0::bigint, '... nor in the payment report');
select is((select count(*) from tspembayaranpersiswa where kodesekolah = 2), 0::bigint, 'no Pondok obligation');
-- (The users and their rights rows are scoped for a person's own login; this suite's login
-- owns them, see the suite on real logins.)
select is((select count(*) from taudit where kodesekolah = 2), 0::bigint, 'no audit row of the Pondok');

prepare header(bigint, bigint, bigint, date, bigint, bigint, text) as
    select * from func_ensure_payment_header($1, $2, $3, $4, $5, $6, $7);
select throws_like($$execute header(2, 1, 2, '2026-07-10', 1, 1, 'meja-1')$$,
                   'Siswa untuk transaksi tidak ditemukan%', 'a Pondok payment: the student is not there');
select throws_ok($$execute header(2, 1, 1, '2026-07-10', 1, 1, 'meja-1')$$,
                 '42501', null, 'his own student under the Pondok''s school');
select throws_ok($$execute header(1, 1, 1, '2026-07-10', 1, 2, 'meja-1')$$,
                 '42501', 'Transaksi hanya dapat dicatat atas nama pengguna yang login',
                 'a receipt under the clerk''s code');
select throws_like($$select debettabungan(func_ensure_savings_header(2, 1, 2, '2026-07-10', 1), 0, 1000)$$,
                   'Siswa untuk tabungan tidak ditemukan%', 'a deposit for a Pondok student');
select throws_like(format('select func_batal_pembayaran(%s, %L, null)', (select kode from lp), 'a3VuY2k'),
                   'Baris pembayaran % tidak ditemukan', 'a cancellation of a Pondok line, with the password');
select throws_like($$select func_ubah_kewajiban((select kode from ob2), 400000, 1000)$$,
                   'Data pembayaran siswa % tidak ditemukan', 'a discount on a Pondok obligation');
select throws_ok($$select func_ubah_hak(31, false)$$, '42501', null, 'a right of the Pondok''s cashier');
select throws_ok($$select func_input_menurow(3, 'AdvToolBar13', 'Laporan', 1)$$, '42501', null,
                 'a new rights row for the Pondok''s cashier');
select throws_ok($$select func_tutup_kasir(2, 3, '2026-07-10', 400000)$$, '42501', null,
                 'the Pondok cashier''s closing');
select throws_ok($$insert into tsiswa (kodesekolah, barcode, noinduk, nama) values (2, 'P9', '26.199', 'Baru')$$,
                 '42501', null, 'a Pondok student written by the SMA''s clerk');

select throws_like(format('select func_input_pembayaran_bulanan(2, 1, 2, %s, 0, 2, 1, 400000)', (select kode from hp)),
                   'Siswa untuk pembayaran tidak ditemukan (periode 2)', 'a line on a Pondok receipt');
select throws_ok($$select func_buat_header_kas(2, 1, '2026-07-10', 1)$$, '42501', null,
                 'a cash entry of the Pondok');

-- His own school: allowed, and the header and the trail name him.
create temporary table h1 as select * from func_ensure_payment_header(1, 1, 1, date '2026-07-10', 1, 1, 'meja-1');
create temporary table l1 as
    select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h1), 0, 1, 1, 350000) as kode;
select results_eq($$select kodeuser, pengguna = session_user from tmtransaksi where kode = (select kode from h1)$$,
                  $$values (1::bigint, true)$$, 'the receipt names him and his login');
select results_eq($$select kodeuser, kodesekolah from taudit where aksi = 'pembayaran' and kodedata = (select kode from l1)$$,
                  $$values (1::bigint, 1::bigint)$$, 'the trail names him and his school');
select is((select kodesekolahinduk from tdtransaksi where kode = (select kode from l1)), 1::bigint,
          'the line carries its receipt''s school');

-- The discount grid (desk and fee settings) on his own school's obligation: the discount
-- changes, checked against the fee, and the trail names him; the fee itself does not.
create temporary table ob1 as
    select kode from tspembayaranpersiswa where kodeperiode = 1 and kodebulan = 2;
select throws_ok($$select func_ubah_kewajiban((select kode from ob1), 175000, 0)$$,
                 '42501', 'Besar kewajiban tidak dapat diubah di sini; hanya potongannya',
                 'the fee halved through the discount grid');
select throws_ok($$select func_ubah_kewajiban((select kode from ob1), 350000, 350001)$$,
                 'P0001', 'Potongan Rp350.001 melebihi besar tagihan Rp350.000', 'a discount above the fee');
select throws_ok($$select func_ubah_kewajiban((select kode from ob1), 350000, -1)$$,
                 'P0001', 'Potongan tidak boleh negatif', 'a negative discount');
select lives_ok($$select func_ubah_kewajiban((select kode from ob1), 350000, 50000)$$,
                'a discount of 50,000');
select results_eq($$select besar, potongan, total from tspembayaranpersiswa where kode = (select kode from ob1)$$,
                  $$values (350000::float8, 50000::float8, 300000::float8)$$, 'stored with its total');
select results_eq($$select kodeuser, kodesekolah, sesudah from taudit where aksi = 'ubah potongan'
                    and kodedata = (select kode from ob1)$$,
                  $$values (1::bigint, 1::bigint, 50000::float8)$$, 'the trail names him and his school');

-- A student's savings password: kept as a verifier; another school's student is not there.
select throws_ok($$select func_ganti_sandi_tabungan(2, '$argon2id$v=19$m=8,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$QkJCQg')$$,
                 'P0001', 'Siswa 2 tidak ditemukan', 'a Pondok student''s savings password');
select lives_ok($$select func_ganti_sandi_tabungan(1, '$argon2id$v=19$m=8,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$QkJCQg')$$,
                'his own student''s');
select ok(strpos((select pwd from tsiswa where kode = 1), 'QkJCQg') = 0
          and func_kunci_cocok((select pwd from tsiswa where kode = 1), 'QkJCQg'),
          'stored as a verifier the key still matches');

-- A reminder's log line: of his school's enrolment only, whatever school the window names.
prepare pengingat(bigint, bigint) as
    select func_catat_pengingat('uji', $1, 1, $2, 1, '081234567890', 350000, 'Yth.', 'gagal');
select throws_like($$execute pengingat(2, 2)$$, 'Siswa 2 bukan siswa sekolah dan tahun ini',
                   'a reminder of a Pondok enrolment under the Pondok');
select throws_like($$execute pengingat(1, 2)$$, 'Siswa 2 bukan siswa sekolah dan tahun ini',
                   '... or under his own school');
select lives_ok($$execute pengingat(1, 1)$$, 'his own');
select results_eq($$select kodesekolah, kodeuser, pengguna = session_user from tpengingat$$,
                  $$values (1::bigint, 1::bigint, true)$$, 'logged for his school, naming him');

-- Without the cancel password, only a line of the desk's own open session.
select throws_ok(format('select func_batal_pembayaran(%s, null, %L)', (select kode from l1), 'meja-2'),
                 '42501', 'Password batal harus diisi untuk membatalkan pembayaran ini',
                 'another desk session''s line');
select throws_ok(format('select func_batal_pembayaran(%s)', (select kode from l1)),
                 '42501', 'Password batal harus diisi untuk membatalkan pembayaran ini',
                 'without a token, a line of a desk session');
select lives_ok(format('select func_batal_pembayaran(%s, null, %L)', (select kode from l1), 'meja-1'),
                'the month just ticked at the same desk');

-- The cancel password: kept as a verifier of its key; failed checks counted per person, a
-- rolled-back check included, and refused for a while after five; each failure in the trail.
select is(strpos((select nilai from tpengaturan where kunci = 'batal_password'), 'a3VuY2k'), 0,
          'the stored value holds no key');
select ok(func_cek_sandi('batal_password', 'a3VuY2k'), 'the key is the password''s');
select ok(not func_cek_sandi('batal_password', 'salah-' || n), 'a wrong key') from generate_series(1, 3) n;
savepoint coba;
select func_cek_sandi('batal_password', 'salah-4');
rollback to savepoint coba;
select is(func_sandi_terkunci(), null, 'four failures: not yet refused');
select ok(not func_cek_sandi('batal_password', 'salah-5'), 'the fifth wrong key');
select isnt(func_sandi_terkunci(), null, 'refused for a while');
select ok(not func_cek_sandi('batal_password', 'a3VuY2k'), 'even the right key, then');
select results_eq($$select aksi::text, count(*) from taudit where pengguna = session_user
                    and aksi in ('password salah', 'password ditolak') group by 1 order by 1$$,
                  $$values ('password ditolak'::text, 1::bigint), ('password salah', 4)$$,
                  'the failures in the trail (the one rolled back is counted, not recorded)');

-- Nobody writes the trail but the server.
create role uji_staf_sekolah;
grant lumbara_staff to uji_staf_sekolah;
grant uji_staf_sekolah to current_user;
set local role uji_staf_sekolah;
select throws_ok($$select func_input_audit('uji', 'tuji', 1, null, null, 'x')$$, '42501', null,
                 'a person''s own audit row');
select throws_ok($$select func_jaga_sandi('batal_password', true)$$, '42501', null,
                 'nor the password counter');
reset role;

-- A super-user reaches every school and acts as himself.
update tuser set peran = null where kode in (1, 2, 3);
insert into tsuperuser (kode, usr, pwd, peran) values (9, 'kepala', '', session_user);
select is((select count(*) from tsiswa where kode <> 0), 2::bigint, 'the super-user sees both schools');
select throws_ok($$execute header(2, 1, 2, '2026-07-11', 1, 3, 'meja-s')$$, '42501', null,
                 'the super-user under the Pondok cashier''s code');
select lives_ok($$execute header(2, 1, 2, '2026-07-11', 1, 0, 'meja-s')$$, 'the super-user as himself');
delete from tsuperuser where kode = 9;

-- What was not audited is: the class fee table, the update folder, the foundation's identity,
-- an enrolment moved to another student, obligations made for a student.
insert into tspembayaran (kodesekolah, kodethnpelajaran, kodejenispembayaran, besar) values (1, 1, 1, 350000);
update tspembayaran set besar = 375000 where kodesekolah = 1;
update tlokasi set lokasi = '\\server\lumbara' where kode = 1;
update tidentitas set nama = 'Yayasan Uji' where kode = 1;
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values (3, 1, 'K3', '26.003', 'Ana');
update tperiode set kodesiswa = 3 where kode = 1;
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar) values
    (1, 1, 1, 3, 1, 0, 350000), (1, 1, 1, 4, 1, 0, 350000);
set constraints tspembayaranpersiswa_audit_baru immediate;
select results_eq($$select aksi::text from taudit where aksi in ('tarif kelas baru', 'tarif kelas diubah',
                    'folder update diubah', 'identitas yayasan diubah', 'periode dipindah', 'kewajiban dibuat')
                    and (aksi <> 'kewajiban dibuat' or kodedata = 1) order by kode$$,
                  $$values ('tarif kelas baru'::text), ('tarif kelas diubah'), ('folder update diubah'),
                           ('identitas yayasan diubah'), ('periode dipindah'), ('kewajiban dibuat')$$,
                  'each change in the trail');
select is((select keterangan from taudit where aksi = 'tarif kelas diubah'), 'besar: 350000 -> 375000',
          'the fee before and after');
select is((select keterangan from taudit where aksi = 'periode dipindah'), 'siswa 1 (Ani) menjadi 3 (Ana)',
          'the enrolment''s students named');
select results_eq($$select kodedata, sesudah, keterangan from taudit where aksi = 'kewajiban dibuat' and kodedata = 1$$,
                  $$values (1::bigint, 1350000::float8, '4 kewajiban')$$,
                  'the obligations of the enrolment, once, with the count and the sum owed (August''s discount above)');

select * from finish();
rollback;
