-- What the windows write through the functions of the server rights: the cancel password's
-- key, the cash-book header, academic years and the audit trail's person.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X');
insert into tskelas (kode, kodesekolah, kodekelas) values (1, 1, 1);
-- A default savings password whose key the suite knows: stored as the verifier of that key.
update tpengaturan set nilai = '$argon2id$v=19$m=8,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$a3VuY2k'
where kunci = 'tabungan_password_awal';
select is(strpos((select nilai from tpengaturan where kunci = 'tabungan_password_awal'), 'a3VuY2k'), 0,
          'the stored password holds a verifier, not the key');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values (1, 1, 'K1', '26.001', 'Ani');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) values (1, 1, 1, 1, 1);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, isdapur, kodesekolah)
values (1, 0, 'SPP', true, false, false, false, false, 1);
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar)
select 1, 1, 1, b, 1, 0, 350000 from generate_series(1, 2) b;
create temporary table h as select kode from func_ensure_payment_header(1, 1, 1, current_date, 1, 1);
create temporary table l as
    select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 1, 350000) as kode;

-- The cancel password ("kerupe574" in a new database): the window receives the setting only
-- and sends the key derived from what was typed.
select is(func_setelan_sandi('batal_password') || '$S256.'
          || encode(sha256(convert_to('OvN4pmxLMXcwIJwpGRIPsNenJ8ak8X2GYHLPqMDwnhg', 'UTF8')), 'hex'),
          (select nilai from tpengaturan where kunci = 'batal_password'),
          'the setting, and a verifier of the key in place of the key');
select is(func_setelan_sandi('akun_kas'), null, 'no other setting is handed out');
select ok(not func_cek_sandi('batal_password', 'salah'), 'a wrong key is not the password');
select ok(not func_cek_sandi('akun_kas', (select nilai from tpengaturan where kunci = 'akun_kas')),
          'other settings are no passwords');
select throws_ok(format('select func_batal_pembayaran(%s, %L)', (select kode from l), 'salah'),
                 '42501', 'Password batal salah', 'cancel with a wrong key');
select is((select count(*) from tdtransaksi where kode = (select kode from l)), 1::bigint, 'the line stays');
select lives_ok(format('select func_batal_pembayaran(%s, %L)', (select kode from l),
                       'OvN4pmxLMXcwIJwpGRIPsNenJ8ak8X2GYHLPqMDwnhg'),
                'cancel with the password''s key');
select is((select count(*) from taudit where aksi = 'batal pembayaran' and kodedata = (select kode from l)
           and pengguna = session_user), 1::bigint, 'audited with the login that cancelled');
-- A line remembers the connection that posted it: that one alone may take it back unasked.
insert into l select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 2, 350000);
select is((select koneksi::text from tdtransaksi where kode = (select max(kode) from l)), func_sesi_koneksi(),
          'the line names this connection');
select is(func_sesi_koneksi(),
          'koneksi:' || pg_backend_pid() || '@'
          || (select extract(epoch from backend_start)::text from pg_stat_activity where pid = pg_backend_pid()),
          'a connection is named by its server process and the moment it began');

-- A cash-book header: no student, no receipt number, Ke 0.
select isnt(func_buat_header_kas(1, 1, current_date, 1), null::bigint, 'a cash-book header is made');
select results_eq($$select kodeperiode, ke, kodeuser from tmtransaksi where kode = (select max(kode) from tmtransaksi)$$,
                  $$values (0::bigint, 0::bigint, 1::bigint)$$, 'for no student, with the person');
select throws_ok($$select func_buat_header_kas(99, 1, current_date, 1)$$, '23503', null,
                 'a header of a school that is not there');

-- Academic years: every change is in the audit trail.
update tmthnpelajaran set thnpelajaran = '2026/2027 Baru' where kode = 1;
select is((select keterangan from taudit where aksi = 'ubah thn pelajaran'), '2026/2027 menjadi 2026/2027 Baru',
          'a renamed year is audited');
insert into tmthnpelajaran (kode, thnpelajaran) values (2, '2027/2028');
select is((select count(*) from taudit where aksi = 'thn pelajaran baru' and kodedata = 2), 1::bigint,
          'a new year is audited');

-- The audit trail names the login, whatever the session claims.
select set_config('lumbara.kodeuser', '99', false);
create temporary table a as select func_input_audit('uji', 'tuji', 1, null, null, 'x') as kode;
select is((select pengguna from taudit where kode = (select kode from a)), session_user::text,
          'the login, not the claim');

-- The student's savings password: the window gets the setting, sends the key; a student
-- without one of his own has the default ("123"), and the lists no longer carry the hash.
select is((select awal from func_sandi_tabungan(1)), true, 'a new student has the default password');
select is((select setelan from func_sandi_tabungan(1)),
          func_setelan_hash((select nilai from tpengaturan where kunci = 'tabungan_password_awal')),
          'the setting of the default');
select is((select pwd from qrdaftarsiswa where kodesiswa = 1), null, 'the student list has no hash');
create temporary table t as select func_ensure_savings_header(1, 1, 1, current_date, 1) as kode;
select debettabungan((select kode from t), 0, 50000);
select is((select sesudah from taudit where aksi = 'setoran tabungan'), 50000::float8, 'a deposit is audited');
select throws_ok(format('select kredittabungan(%s, 0, 1000, %L)', (select kode from t), 'salah'),
                 '42501', 'Password Tidak Sesuai', 'a withdrawal with a wrong key');
select throws_ok(format('select kredittabungan(%s, 0, 1000, null)', (select kode from t)),
                 '42501', 'Password Tidak Sesuai', 'a withdrawal without a key');
-- The key of the default set above (as the hashing tool prints it), as the window derives it;
-- what the server stores is no key that could be sent.
select lives_ok(format('select kredittabungan(%s, 0, 1000, %L)', (select kode from t),
                       'a3VuY2k'),
                'a withdrawal with the key of the default');
-- The window's withdrawal with the right key keeps the amount's guards.
select throws_like(format('select kredittabungan(%s, 0, 0, %L)', (select kode from t),
                          'a3VuY2k'),
                   'Besar penarikan harus lebih dari 0', 'a withdrawal of 0 with the right key');
select throws_like(format('select kredittabungan(%s, 0, 49001, %L)', (select kode from t),
                          'a3VuY2k'),
                   'Saldo tabungan tidak mencukupi%', 'a withdrawal above the balance with the right key');
select throws_ok($$select func_ganti_sandi_tabungan(1, '123')$$, 'P0001',
                 'Password tabungan harus dikirim sebagai hash Argon2id', 'a password in the clear');
select lives_ok($$select func_ganti_sandi_tabungan(1, '$argon2id$v=19$m=8,t=1,p=1$AAAAAAAAAAAAAAAAAAAAAA$BBBB')$$,
                'a new password as a hash');
select is((select awal from func_sandi_tabungan(1)), false, 'no longer the default');
select is((select count(*) from taudit where aksi = 'password tabungan diganti'), 1::bigint,
          'the change is audited');

-- Settings, super-users and a changed payment line reach the audit trail.
create temporary table sebelum as select max(kode) as kode from taudit;
update tpengaturan set nilai = nilai where kunci = 'batal_password';
update tpengaturan set nilai = nilai || 'x' where kunci = 'batal_password';
select is((select array_agg(keterangan) from taudit
           where aksi = 'password pengaturan diganti' and kode > (select kode from sebelum)),
          array['batal_password'], 'a new cancel password is audited by name, once');
insert into tsuperuser (kode, usr, pwd) values (7, 'kepala', '');
select is((select keterangan from taudit where aksi = 'super user baru' and kode > (select kode from sebelum)),
          'kepala', 'a new super-user');
update tdtransaksi set total = 300000 where kode = (select max(kode) from l);
select is((select array[sebelum, sesudah] from taudit
           where aksi = 'ubah baris transaksi' and kode > (select kode from sebelum)),
          array[350000, 300000]::float8[], 'a lowered payment line');

select * from finish();
rollback;
