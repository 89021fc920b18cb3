-- Seed rows of a new database and the defaults the windows rely on.
begin;
select no_plan();

-- Row 0 of every reference table, of no school.
select results_eq(format('select count(*)::int from %I where kode = 0', t), array[1], t || ' has row 0')
from (values ('tmsekolah'),('tmthnpelajaran'),('tmkelas'),('tmjurusan'),('tmruang'),('tmdapur'),('tmkamar'),
             ('tmstatus'),('tmbulan'),('tmjenispembayaran'),('tmuraianpembayaran'),('tskelas'),('tguru'),
             ('tsiswa'),('tperiode'),('tuser')) x(t);
select results_eq(format('select count(*)::int from %I where kode = 0 and kodesekolah <> 0', t), array[0],
                  t || ' row 0 belongs to no school')
from (values ('tmkelas'),('tmjurusan'),('tmruang'),('tmdapur'),('tmkamar'),('tmjenispembayaran'),
             ('tmuraianpembayaran'),('tguru'),('tuser')) x(t);
select is((select istampil from tmsekolah where kode = 0), false, 'school 0 is not offered at login');
select is((select pwd from tuser where kode = 0), null, 'user 0 has no password and cannot log in');

-- Months: July to June, idbulan the calendar month.
select results_eq('select bulan::text, idbulan from tmbulan where kode <> 0 order by kode',
    $$values ('Juli', 7::float8), ('Agustus', 8), ('September', 9), ('Oktober', 10), ('November', 11),
             ('Desember', 12), ('Januari', 1), ('Februari', 2), ('Maret', 3), ('April', 4), ('Mei', 5),
             ('Juni', 6)$$,
    'months 1 to 12 are Juli to Juni');

-- One-row system tables.
select results_eq('select count(*)::int from tidentitas where kode = 1', array[1], 'foundation row 1');
select results_eq('select count(*)::int from tlokasi where kode = 1', array[1], 'tlokasi row 1');
select results_eq('select count(*)::int from tsserver where kode = 1 and port > 0', array[1], 'tsserver row 1');
select results_eq('select count(*)::int from tserverphoto where kode = 1', array[1], 'tserverphoto row 1');

-- The chart of accounts: every account has its three levels and a reference number.
select cmp_ok((select count(*)::int from qrrootakuntansi where kode <> 0), '>=', 15, 'a chart of accounts');
select results_eq($$select count(*)::int from qrrootakuntansi
                    where kode <> 0 and (root1 is null or root2 is null or root3 is null or norek = '')$$,
                  array[0], 'every account has three levels and a reference');
select results_eq($$select root1::text, root2::text, root3::text from qrrootakuntansi where norek = '1.1.01'$$,
                  $$values ('AKTIVA', 'Aktiva Lancar', 'Kas')$$, 'cash sits under current assets');
select results_eq('select count(*)::int from qrrootakuntansi where kode = 0', array[1], 'account 0 exists');

-- Defaults of the columns that the writers leave unset.
insert into tmsekolah (kode, sekolah) values (10, 'Sekolah Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (10, '2030/2031');
insert into tsiswa (kode, kodesekolah, nama) values (10, 10, 'Uji');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa) values (10, 10, 10, 10);
select results_eq('select kodedapur, kodekamar, kodestatus from tsiswa where kode = 10',
                  $$values (0::bigint, 0::bigint, 0::bigint)$$, 'a new student has kitchen 0, room 0, status 0');
select results_eq('select isaktif, ispilih, ispost, isalumni, kodedapur from tperiode where kode = 10',
                  $$values (true, false, false, false, 0::bigint)$$,
                  'a new enrolment is active, not picked, posted or alumni, kitchen 0');
select is((select istampil from tmsekolah where kode = 10), true, 'a new school is offered at login');

-- Row 0 in the lists: a school without rows of its own still lists type 0 and item 0.
select results_eq('select kode from tmjenispembayaran where kode = 0 or kodesekolah = 10',
                  array[0::bigint], 'a school''s type list holds type 0');
select results_eq('select kode from tmuraianpembayaran where kode = 0 or kodesekolah = 10',
                  array[0::bigint], 'a school''s item list holds item 0');
select results_eq('select kodeuraianpembayaran from qruraianlook where kodeuraianpembayaran = 0',
                  array[0::bigint], 'the item lookup holds item 0');

-- Menu-rights functions: increasing keys in the order of the calls, page and toolbar levels.
insert into tuser (kode, usr, kodesekolah) values (5, 'u', 10);
select func_input_menu(5, 'AdvPage2', 'MASTER');
select func_input_submenu(5, 'AdvToolBar5', 'Kelas');
select func_input_submenu(5, 'AdvToolBar6', 'Jurusan');
select results_eq('select namamenu::text, captionmenu::text, lvl from tmenu where kodeuser = 5 order by kode',
                  $$values ('AdvPage2', 'MASTER', 0::bigint), ('AdvToolBar5', 'Kelas', 1), ('AdvToolBar6', 'Jurusan', 1)$$,
                  'rights rows in call order');

-- The letterhead is found by name.
select throws_ok($$insert into tmsekolah (sekolah) values ('Sekolah Uji')$$, '23505', null,
                 'school names are unique');

select * from finish();
rollback;
