-- Keys, the invariants the windows assume, the audit trail and the payment header function.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji'), (2, 'SMP Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama) values
    (1, 1, 'K1', '25.001', 'Ani'), (2, 1, '', '25.002', 'Budi'), (3, 1, '', '25.003', 'Citra'),
    (4, 2, 'K1', '26.001', 'Dodi');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa) values
    (1, 1, 1, 1), (2, 1, 1, 2), (3, 1, 1, 3), (4, 1, 2, 4);
insert into tuser (kode, usr, kodesekolah) values (1, 'kasir', 1), (2, 'kasir2', 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, kodesekolah) values (1, 0, 'SPP', true, 1);

-- Keys: every table with a kode draws from a sequence of its own, also tables added later.
select ok(pg_get_serial_sequence(quote_ident(c.table_name), 'kode') = 'public.' || c.table_name || '_kode_seq',
          c.table_name || '.kode draws from its own sequence')
from information_schema.columns c
join information_schema.tables t on t.table_schema = c.table_schema and t.table_name = c.table_name
where c.table_schema = 'public' and c.column_name = 'kode' and t.table_type = 'BASE TABLE'
order by c.table_name;

-- A restart only moves forward: past rows stored with keys of their own, never back.
select setval('tmstatus_kode_seq', 40);
insert into tmstatus (kode, status) values (55, 'Manual');
select is(func_sync_kode_seq('tmstatus'), 55::bigint, 'the sequence moves past a key stored by hand');
select is(nextval('tmstatus_kode_seq'), 56::bigint, 'the next key follows it');
select setval('tmstatus_kode_seq', 90);
select is(func_sync_kode_seq('tmstatus'), 90::bigint, 'a sequence ahead of the table stays where it is');
select is(nextval('tmstatus_kode_seq'), 91::bigint, 'and is not set back');
select throws_ok($$select func_sync_kode_seq('qrkelas')$$, null, null, 'only tables with a key sequence');

-- Rights rows take their keys from the sequence, in the order of the calls.
select setval('tmenu_kode_seq', 500);
select is(func_input_menu(1, 'AdvPage2', 'MASTER'), 501::bigint, 'a page row gets the next key');
select is(func_input_submenu(1, 'AdvToolBar5', 'Kelas'), 502::bigint, 'its toolbar the one after');

-- total = besar - potongan, whatever the writer sets.
insert into tspembayaranpersiswa (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, besar, potongan, total)
values (1, 1, 1, 1, 1, 1, 300000, 50000, 300000);
insert into tspembayaranpersiswa (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, besar)
values (2, 1, 1, 1, 2, 1, 300000);
select results_eq('select kode, total from tspembayaranpersiswa order by kode',
                  $$values (1::bigint, 250000::float8), (2, 300000)$$, 'on insert, with a wrong total or none');
-- The bulk refresh sets total to the new besar and keeps the discount.
update tspembayaranpersiswa set besar = 350000, total = 350000 where kode = 1;
select is((select total from tspembayaranpersiswa where kode = 1), 300000::float8, 'on an update of besar');
update tspembayaranpersiswa set potongan = 100000 where kode = 2;
select is((select total from tspembayaranpersiswa where kode = 2), 200000::float8, 'on an update of the discount');

-- Discount changes are in the audit trail with who, where and the amounts.
-- The suite's login works as user 2 (the audit trail names the session's person).
update tuser set peran = session_user where kode = 2;
-- ... a user of the school with the pages of every window.
insert into tmenu (kodeuser, namamenu, captionmenu, lvl, isstatus)
select 2, 'AdvToolBar' || n, 'AdvToolBar' || n, 1, true from generate_series(5, 55) n;
select set_config('lumbara.komputer', 'KASIR-02', true);
update tspembayaranpersiswa set potongan = 75000 where kode = 1;
update tspembayaranpersiswa set besar = 360000 where kode = 1;
-- Read back as the owner's tool again, which sees every school's rows and every person's.
update tuser set peran = null where kode = 2;
select results_eq($$select kodeuser, aksi::text, kodedata, sebelum, sesudah from taudit
                    where tabel = 'tspembayaranpersiswa' and aksi = 'ubah potongan'
                    order by kode$$,
                  $$values (null::bigint, 'ubah potongan', 2::bigint, 0::float8, 100000::float8),
                           (2, 'ubah potongan', 1, 50000, 75000)$$,
                  'discount changes, each once; a change of besar alone is not one');
select results_eq($$select kodeuser, aksi::text, kodedata, sebelum, sesudah from taudit
                    where tabel = 'tspembayaranpersiswa' and aksi <> 'ubah potongan'
                    order by kode$$,
                  $$values (null::bigint, 'ubah besar kewajiban', 1::bigint, 300000::float8,
                            350000::float8),
                           (2, 'ubah besar kewajiban', 1, 350000, 360000)$$,
                  'changes of besar, each once, with the amounts before and after');
select is((select komputer::text from taudit where tabel = 'tspembayaranpersiswa' and kodedata = 1
                                                and aksi = 'ubah potongan'),
          'KASIR-02', 'the workstation the client named');
select ok((select waktu is not null from taudit where tabel = 'tspembayaranpersiswa' and kodedata = 1
                                                 and aksi = 'ubah potongan'),
          'with its time');
update tuser set peran = session_user where kode = 2;
update tmenu set isstatus = true where kode = 502;
update tmenu set captionmenu = 'KELAS' where kode = 502;
select results_eq($$select kodeuser, aksi::text, kodedata, sebelum, sesudah from taudit where tabel = 'tmenu'$$,
                  $$values (2::bigint, 'ubah hak akses', 502::bigint, 0::float8, 1::float8)$$, 'a rights change');
select func_input_audit('pembayaran', 'tdtransaksi', 9, null, 250000, 'SPP Juli');
select results_eq($$select kodeuser, komputer::text, aksi::text, kodedata, sesudah, keterangan from taudit
                    where kode = (select max(kode) from taudit)$$,
                  $$values (2::bigint, 'KASIR-02', 'pembayaran', 9::bigint, 250000::float8, 'SPP Juli')$$,
                  'posting functions write through one writer');
update tuser set peran = null where kode = 2;
select throws_ok('update taudit set sesudah = 0', 'P0001', null, 'a record cannot be changed');
select throws_ok('delete from taudit', 'P0001', null, 'nor deleted');
select throws_ok('truncate taudit', 'P0001', null, 'nor emptied');

-- Exactly one kind per payment type; the placeholder row 0 has none.
select throws_ok($$insert into tmjenispembayaran (kode, koderoot, jenispembayaran, kodesekolah) values (2, 0, 'Tanpa', 1)$$,
                 '23514', null, 'a type without a kind is refused');
select throws_ok($$insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, kodesekolah)
                   values (2, 0, 'Dua', true, true, 1)$$, '23514', null, 'a type of two kinds is refused');
select throws_ok('update tmjenispembayaran set issukarela = true where kode = 0', '23514', null,
                 'the placeholder row takes no kind');
select lives_ok($$insert into tmjenispembayaran (kode, koderoot, jenispembayaran, issukarela, isdapur, kodesekolah)
                  values (3, 0, 'Infaq', true, true, 1)$$, 'one kind, with the kitchen mark beside it');

-- A card code belongs to one student of a school; empty codes do not count.
select throws_ok($$update tsiswa set barcode = 'K1' where kode = 2$$, '23505', null, 'a second card code of a school is refused');
select lives_ok($$update tsiswa set barcode = '' where kode = 3$$, 'several students without a code');
select results_eq($$select count(*)::int from tsiswa where barcode = 'K1'$$, array[2], 'the same code in another school');

-- One payment header per school, year, enrolment, date and Ke; receipt numbers once per school.
insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi, sesi)
values (1, 1, 1, 1, 1, 1, '2026-07-10', 'R1', func_sesi_koneksi());
select throws_ok($$insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi)
                   values (2, 1, 1, 1, 2, 1, '2026-07-10', 'R2')$$, '23505', null, 'a second header is refused');
select throws_ok($$insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi)
                   values (2, 1, 1, 2, 1, 1, '2026-07-10', 'R1')$$, '23505', null, 'a second receipt number of a school is refused');
select lives_ok($$insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl, nokwitansi)
                  values (3, 2, 1, 4, 1, 1, '2026-07-10', 'R1'),
                         (4, 1, 1, 0, 1, 0, '2026-07-10', ''), (5, 1, 1, 0, 1, 0, '2026-07-10', '')$$,
                'the same number in another school; cash-book headers of one day');

-- The desk's header: the calling user's own, or a new one with the next free Ke.
select func_sync_kode_seq('tmtransaksi');
select results_eq($$select kode, ke, nokwitansi from func_ensure_payment_header(1, 1, 1, '2026-07-10', 1, 1)$$,
                  $$values (1::bigint, 1::bigint, 'R1')$$, 'the user''s own header, to add to or reprint');
select results_eq($$select ke, nokwitansi from func_ensure_payment_header(1, 1, 1, '2026-07-10', 1, 2)$$,
                  $$values (2::bigint, '125.00110072026-2')$$, 'another user''s header: the next Ke with its receipt number');
select results_eq($$select ke, nokwitansi from func_ensure_payment_header(1, 1, 1, '2026-07-10', 1, 2)$$,
                  $$values (3::bigint, '125.00110072026-3')$$, 'asked again for Ke 1, the second user gets yet another');
select results_eq($$select ke from func_ensure_payment_header(1, 1, 1, '2026-07-10', 2, 2)$$,
                  array[2::bigint], 'his own Ke 2 when he asks for it');
select results_eq($$select ke, nokwitansi from func_ensure_payment_header(1, 1, 1, '2026-07-11', 5, 1)$$,
                  $$values (5::bigint, '125.00111072026-5')$$, 'a free Ke is used as asked');
select results_eq($$select ke from func_ensure_payment_header(1, 1, 1, '2026-07-11', 0, 1)$$,
                  array[6::bigint], 'no Ke asked: the next one');
select results_eq($$select count(*)::int, count(distinct nokwitansi)::int from tmtransaksi
                    where kodeperiode = 1 and kodeuser = 2$$,
                  $$values (2, 2)$$, 'one row per header created');
-- A header belongs to one desk session: the same login at a second desk gets its own.
select results_eq($$select ke from func_ensure_payment_header(1, 1, 1, '2026-07-12', 1, 1, 'meja-A')$$,
                  array[1::bigint], 'desk A takes Ke 1');
select results_eq($$select ke from func_ensure_payment_header(1, 1, 1, '2026-07-12', 1, 1, 'meja-B')$$,
                  array[2::bigint], 'the same login at desk B asking for Ke 1 gets Ke 2');
select results_eq($$select ke from func_ensure_payment_header(1, 1, 1, '2026-07-12', 1, 1, 'meja-A')$$,
                  array[1::bigint], 'desk A adds to its own Ke 1 again');
select results_eq($$select ke from func_ensure_payment_header(1, 1, 1, '2026-07-12', 1, 1)$$,
                  array[3::bigint], 'a caller without a desk token is a session of its own');
select results_eq($$select ke from func_ensure_payment_header(1, 1, 1, '2026-07-12', 3, 1)$$,
                  array[3::bigint], 'and finds its own header again on the same connection');
-- Two students with one registration number on one day: the receipt numbers stay apart.
update tsiswa set noinduk = '25.001' where kode = 2;
select results_eq($$select nokwitansi ~ '^125\.00110072026-2/[0-9]+$' from func_ensure_payment_header(1, 1, 2, '2026-07-10', 2, 1)$$,
                  array[true], 'a receipt number already given gets the header''s key appended');
select throws_ok($$select * from func_ensure_payment_header(1, 1, 0, '2026-07-10', 1, 1)$$, 'P0001', null,
                 'a payment header needs a student');

select * from finish();
rollback;
