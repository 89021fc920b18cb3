-- "Kirim Pengingat": the notices an arrears list asks for, their text from the template, the
-- usable numbers, who was reminded today, and the log that keeps every notice.
begin;
select no_plan();

insert into tmsekolah (kode, sekolah) values (1, 'SMA Uji');
insert into tmthnpelajaran (kode, thnpelajaran) values (1, '2026/2027');
insert into tmkelas (kode, kodesekolah, kelas) values (1, 1, 'X');
insert into tskelas (kode, kodesekolah, kodekelas) values (1, 1, 1);
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nama, nohpwali) values
    (1, 1, 'K1', '26.001', 'Ani', '0812-3456-7890'), (2, 1, 'K2', '26.002', 'Budi', 'tidak ada'),
    (3, 1, 'K3', '26.003', 'Citra', '+62 813 1111 2222');
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas) values
    (1, 1, 1, 1, 1), (2, 1, 1, 2, 1), (3, 1, 1, 3, 1);
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, isbulanan, isangsuran, isperitem, issukarela, isdapur, kodesekolah) values
    (1, 0, 'SPP', true, false, false, false, false, 1),
    (2, 0, 'Uang Gedung', false, true, false, false, false, 1),
    (3, 0, 'Infaq', false, false, false, true, false, 1),
    (4, 0, 'Buku dan Seragam', false, false, true, false, false, 1);
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah) values (1, '1', 'Seragam', 1), (2, '2', 'Buku', 1);
-- Ani owes SPP for July to September, Budi for July, Citra nothing of it; Ani owes Uang Gedung.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, besar) values
    (1, 1, 1, 1, 1, 300000), (1, 1, 1, 2, 1, 300000), (1, 1, 1, 3, 1, 300000),
    (1, 1, 2, 1, 1, 250000), (1, 1, 1, 0, 2, 1000000);
-- Citra owes Seragam and Buku.
insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan, kodejenispembayaran, kodeuraianpembayaran, besar) values
    (1, 1, 3, 0, 4, 1, 450000), (1, 1, 3, 0, 4, 2, 200000);
create temporary table h as select kode from func_ensure_payment_header(1, 1, 1, current_date, 1, 0);
select func_input_pembayaran_bulanan(1, 1, 1, (select kode from h), 0, 1, 2, 100000);

select ok(func_nohp_sah('0812-3456-7890') and func_nohp_sah('+62 813 1111 2222')
          and func_nohp_sah('62.812.345.678') and not func_nohp_sah('tidak ada')
          and not func_nohp_sah('') and not func_nohp_sah(null) and not func_nohp_sah('021 555 1234'),
          'a mobile number, written as people write it, and nothing else');

-- As the monthly window asks: SPP, July to August, every class.
select results_eq($$select kodeperiode, rincian, total, pesan, nomorsah, sudah
                    from func_daftar_pengingat(cast(1 as bigint), cast(1 as bigint), cast(1 as bigint),
                                               cast(0 as bigint), cast(1 as bigint), cast(2 as bigint),
                                               cast(null as text))$$,
    $$values (1::bigint, 'bulan Juli, Agustus', 500000::numeric,
              'Yth. Wali dari Ani (X), tagihan SPP yang belum dibayar: bulan Juli, Agustus. Total Rp500.000. Mohon segera diselesaikan. Terima kasih.',
              true, false),
             (2::bigint, 'bulan Juli', 250000::numeric,
              'Yth. Wali dari Budi (X), tagihan SPP yang belum dibayar: bulan Juli. Total Rp250.000. Mohon segera diselesaikan. Terima kasih.',
              false, false)$$,
    'one notice per student who owes in the range: the months, what is still owed, the template filled in');
select is((select string_agg(kodeperiode::text || ':' || rincian || ':' || total, ' ')
           from func_daftar_pengingat(1, 1, 2, 0, 0, 0, null)),
          '1:angsuran:1000000', 'an installment type lists what is owed of it');
select results_eq($$select kodeperiode, rincian, total, nomorsah from func_daftar_pengingat(1, 1, 4, 1, 0, 0, null)$$,
                  $$values (3::bigint, 'Seragam', 450000::numeric, true)$$, 'a per-item type: the item of the list only');
select is((select kirim from func_daftar_pengingat(1, 1, 1, 0, 3, 3, null)),
          E'|26.001| |Ani| |0812-3456-7890|\r\nYth. Wali dari Ani (X), tagihan SPP yang belum dibayar: bulan September. Total Rp300.000. Mohon segera diselesaikan. Terima kasih.\r\n',
          'the message on the wire: the gateway''s fields, then the text');
select is((select count(*) from func_daftar_pengingat(1, 1, 1, 0, 1, 3, 'XI')), 0::bigint,
          'another class: nobody');
select throws_ok($$select * from func_daftar_pengingat(1, 1, 3, 0, 0, 0, null)$$, 'P0001',
                 'Pengingat hanya untuk tunggakan bulanan, angsuran atau per item', 'not for voluntary types');

-- The template is a setting.
update tpengaturan set nilai = '{nama}/{kelas}/{jenis}/{rincian}/{total}' where kunci = 'templat_pengingat';
select is((select pesan from func_daftar_pengingat(1, 1, 1, 0, 3, 3, null)), 'Ani/X/SPP/bulan September/Rp300.000',
          'every placeholder');

-- The log: each notice as the window reports it; refused figures and statuses.
create temporary table refused (what text, call text, msg text);
insert into refused values
    ('no amount', $$func_catat_pengingat('r1', 1, 1, 1, 1, '0812-3456-7890', 0, 'x', 'terkirim')$$,
     'Total pengingat harus rupiah utuh lebih dari 0'),
    ('a fraction', $$func_catat_pengingat('r1', 1, 1, 1, 1, '0812-3456-7890', 10.5, 'x', 'terkirim')$$,
     'Total pengingat harus rupiah utuh lebih dari 0'),
    ('sent to a number that is none', $$func_catat_pengingat('r1', 1, 1, 2, 1, 'tidak ada', 250000, 'x', 'terkirim')$$,
     'Nomor tidak ada tidak dapat menerima SMS'),
    ('an unknown status', $$func_catat_pengingat('r1', 1, 1, 1, 1, '0812-3456-7890', 500000, 'x', 'mungkin')$$,
     'Status pengingat harus terkirim, gagal atau tanpa nomor'),
    ('a student of another school', $$func_catat_pengingat('r1', 2, 1, 1, 1, '0812-3456-7890', 500000, 'x', 'terkirim')$$,
     'Siswa 1 bukan siswa sekolah dan tahun ini'),
    ('a voluntary type', $$func_catat_pengingat('r1', 1, 1, 1, 3, '0812-3456-7890', 500000, 'x', 'terkirim')$$,
     'Pengingat hanya untuk tunggakan bulanan, angsuran atau per item');
select throws_ok('select ' || call, 'P0001', msg, what) from refused;
select lives_ok($$select func_catat_pengingat('r1', 1, 1, 1, 1, '0812-3456-7890', 500000, 'Ani', 'terkirim')$$, 'Ani sent');
select lives_ok($$select func_catat_pengingat('r1', 1, 1, 2, 1, 'tidak ada', 250000, 'Budi', 'tanpa nomor')$$, 'Budi listed');
select results_eq($$select kodeperiode, sudah from func_daftar_pengingat(1, 1, 1, 0, 1, 2, null)$$,
                  $$values (1::bigint, true), (2::bigint, false)$$,
                  'the same day: Ani was reminded, Budi was not (no notice reached him)');
select is((select count(*) from tpengingat), 2::bigint, 'two notices logged');
select throws_ok($$update tpengingat set status = 'gagal'$$, 'P0001', 'Catatan pengingat tidak dapat diubah atau dihapus',
                 'the log stays as written');
select throws_ok($$delete from tpengingat$$, 'P0001', 'Catatan pengingat tidak dapat diubah atau dihapus',
                 'and is not deleted');

select * from finish();
rollback;
