-- Every table, view, column and sequence the client relies on, with its type.
begin;
select no_plan();

create temporary table expected (tbl text, col text, ty text);
-- Types: b bigint, t text, y bytea, d double precision, o boolean, dt date, i integer,
-- vN varchar(N).
insert into expected values
('tmsekolah','kode','b'),('tmsekolah','sekolah','v150'),('tmsekolah','alamat','t'),('tmsekolah','website','v75'),
('tmsekolah','kepsek','v100'),('tmsekolah','kodeyayasan','b'),('tmsekolah','logo','y'),('tmsekolah','kota','v100'),
('tmsekolah','telp','v50'),('tmsekolah','email','v50'),('tmsekolah','istampil','o'),
('tidentitas','kode','b'),('tidentitas','nama','v100'),('tidentitas','alamat','v200'),('tidentitas','website','v50'),
('tidentitas','ketua','v100'),('tidentitas','kota','v75'),('tidentitas','logo','y'),('tidentitas','notelp','v50'),
('tidentitas','email','v50'),
('tmthnpelajaran','kode','b'),('tmthnpelajaran','thnpelajaran','v150'),
('tmbulan','kode','b'),('tmbulan','bulan','v50'),('tmbulan','ket','v100'),('tmbulan','isaktif','o'),('tmbulan','idbulan','d'),
('tmkelas','kode','b'),('tmkelas','kodesekolah','b'),('tmkelas','kelas','v150'),
('tmjurusan','kode','b'),('tmjurusan','kodesekolah','b'),('tmjurusan','jurusan','v150'),
('tmruang','kode','b'),('tmruang','kodesekolah','b'),('tmruang','ruang','v150'),
('tmdapur','kode','b'),('tmdapur','kodesekolah','b'),('tmdapur','dapur','v150'),
('tmkamar','kode','b'),('tmkamar','kodesekolah','b'),('tmkamar','kamar','v150'),
('tskelas','kode','b'),('tskelas','kodesekolah','b'),('tskelas','kodekelas','b'),('tskelas','kodejurusan','b'),
('tskelas','koderuang','b'),('tskelas','kodeguru','b'),
('tmstatus','kode','b'),('tmstatus','status','v150'),('tmstatus','warna','v50'),
('tsiswa','kode','b'),('tsiswa','kodesekolah','b'),('tsiswa','barcode','v75'),('tsiswa','noinduk','v75'),
('tsiswa','nisn','v75'),('tsiswa','nama','v150'),('tsiswa','tmp_lahir','v100'),('tsiswa','tgl_lahir','dt'),
('tsiswa','alamat','t'),('tsiswa','notelp','v50'),('tsiswa','wali','v100'),('tsiswa','nohpwali','v50'),
('tsiswa','pwd','v128'),('tsiswa','ketmutasi','t'),('tsiswa','asal','v100'),('tsiswa','konsulat','v100'),
('tsiswa','kodedapur','b'),('tsiswa','kodestatus','b'),('tsiswa','kodekamar','b'),
('tperiode','kode','b'),('tperiode','kodethnpelajaran','b'),('tperiode','kodesekolah','b'),('tperiode','kodesiswa','b'),
('tperiode','kodeskelas','b'),('tperiode','isaktif','o'),('tperiode','ispilih','o'),('tperiode','ispost','o'),
('tperiode','isalumni','o'),('tperiode','kodedapur','b'),
('tuser','kode','b'),('tuser','usr','v20'),('tuser','nama','v100'),('tuser','pwd','v128'),('tuser','kodesekolah','b'),
('tsuperuser','usr','t'),('tsuperuser','pwd','t'),
('tmenu','kode','b'),('tmenu','kodeuser','b'),('tmenu','namamenu','v50'),('tmenu','captionmenu','v50'),
('tmenu','lvl','b'),('tmenu','isstatus','o'),
('tlokasi','kode','b'),('tlokasi','lokasi','v100'),
('tsserver','kode','b'),('tsserver','ipserver','v150'),('tsserver','port','b'),
('tserverphoto','kode','b'),('tserverphoto','ipserver','v150'),
('timportsiswa','kode','b'),('timportsiswa','barcode','v75'),('timportsiswa','noinduk','v75'),('timportsiswa','nisn','v75'),
('timportsiswa','nama','v150'),('timportsiswa','tmp_lahir','v100'),('timportsiswa','tgl_lahir','dt'),
('timportsiswa','alamat','t'),('timportsiswa','notelp','v50'),('timportsiswa','nohpwali','v50'),
('timportsiswa','wali','v100'),('timportsiswa','sekolah','v100'),('timportsiswa','kelas','v50'),
('tguru','kode','b'),('tguru','kodesekolah','b'),('tguru','barcode','v75'),('tguru','nip','v75'),('tguru','nuptk','v75'),
('tguru','nama','v150'),('tguru','tmp_lahir','v100'),('tguru','tgl_lahir','dt'),('tguru','alamat','t'),
('tguru','notelp','v50'),('tguru','kodejabatan','b'),('tguru','isaktif','o'),
('timportguru','kode','b'),('timportguru','kodesekolah','b'),('timportguru','nip','v75'),('timportguru','nama','v150'),
('tabsensiguru','kode','b'),('tabsensiguru','kodeguru','b'),('tabsensiguru','tgl','dt'),('tabsensiguru','masuk','b'),
('tabsensiguru','s','b'),('tabsensiguru','i','b'),('tabsensiguru','a','b'),('tabsensiguru','jam_masuk','v15'),
('tabsensiguru','jam_keluar','v15'),
('qrrekapabsensiguru','kodeguru','b'),('qrrekapabsensiguru','kodesekolah','b'),('qrrekapabsensiguru','kodethnpelajaran','b'),
('qrrekapabsensiguru','tgl1','i'),('qrrekapabsensiguru','tgl31','i'),
('tmjenispembayaran','kode','b'),('tmjenispembayaran','koderoot','b'),('tmjenispembayaran','jenispembayaran','v150'),
('tmjenispembayaran','isbulanan','o'),('tmjenispembayaran','isangsuran','o'),('tmjenispembayaran','isperitem','o'),
('tmjenispembayaran','issukarela','o'),('tmjenispembayaran','kodesekolah','b'),('tmjenispembayaran','isdapur','o'),
('tmuraianpembayaran','kode','b'),('tmuraianpembayaran','norek','v5'),
('tmuraianpembayaran','uraianpembayaran','v150'),('tmuraianpembayaran','kodesekolah','b'),
('tspembayaran','kode','b'),('tspembayaran','kodesekolah','b'),('tspembayaran','kodethnpelajaran','b'),
('tspembayaran','kodekelas','b'),('tspembayaran','kodejurusan','b'),('tspembayaran','kodejenispembayaran','b'),
('tspembayaran','kodeuraianpembayaran','b'),('tspembayaran','besar','d'),
('tspembayaranpersiswa','kode','b'),('tspembayaranpersiswa','kodesekolah','b'),
('tspembayaranpersiswa','kodethnpelajaran','b'),('tspembayaranpersiswa','kodeperiode','b'),
('tspembayaranpersiswa','kodebulan','b'),('tspembayaranpersiswa','kodejenispembayaran','b'),
('tspembayaranpersiswa','kodeuraianpembayaran','b'),('tspembayaranpersiswa','besar','d'),
('tspembayaranpersiswa','potongan','d'),('tspembayaranpersiswa','total','d'),
('tmtransaksi','kode','b'),('tmtransaksi','kodesekolah','b'),('tmtransaksi','kodethnpelajaran','b'),
('tmtransaksi','kodeperiode','b'),('tmtransaksi','kodeuser','b'),('tmtransaksi','ke','b'),('tmtransaksi','tgl','dt'),
('tmtransaksi','nokwitansi','t'),
('tdtransaksi','kode','b'),('tdtransaksi','kodemtransaksi','b'),('tdtransaksi','kodejenispembayaran','b'),
('tdtransaksi','kodebulan','b'),('tdtransaksi','ispost','o'),('tdtransaksi','koderoot','b'),
('tdtransaksi','kodeuraianpembayaran','b'),('tdtransaksi','angsuranke','b'),('tdtransaksi','total','d'),
('tdtransaksi','ket1','t'),('tdtransaksi','ketsms','v200'),
-- views
('qrkelas','kode','b'),('qrkelas','kodesekolah','b'),('qrkelas','kodekelas','b'),('qrkelas','kodejurusan','b'),
('qrkelas','koderuang','b'),('qrkelas','kodeguru','b'),('qrkelas','skelas','t'),('qrkelas','walikelas','v150'),
('qrkelas','sekolah','v150'),
('qrdaftarsiswa','kode','b'),('qrdaftarsiswa','kodethnpelajaran','b'),('qrdaftarsiswa','kodesekolah','b'),
('qrdaftarsiswa','kodesiswa','b'),('qrdaftarsiswa','kodeskelas','b'),('qrdaftarsiswa','barcode','v75'),
('qrdaftarsiswa','noinduk','v75'),('qrdaftarsiswa','nisn','v75'),('qrdaftarsiswa','nama','v150'),
('qrdaftarsiswa','pwd','v128'),('qrdaftarsiswa','kodekelas','b'),('qrdaftarsiswa','kodejurusan','b'),
('qrdaftarsiswa','kodewali','b'),('qrdaftarsiswa','skelas','t'),('qrdaftarsiswa','sekolah','v150'),
('qrdaftarsiswa2','dapur','v150'),('qrdaftarsiswa2','wali','v100'),('qrdaftarsiswa2','status','v150'),
('qrdaftarsiswa2','warna','v50'),('qrdaftarsiswa2','nohpwali','v50'),('qrdaftarsiswa2','barcode','v75'),
('qrdaftarsiswalengkap','alamat','t'),('qrdaftarsiswalengkap','wali','v100'),('qrdaftarsiswalengkap','nohpwali','v50'),
('qrdaftarsiswalengkap','kodedapur','b'),('qrdaftarsiswalengkap','kodestatus','b'),('qrdaftarsiswalengkap','kodekamar','b'),
('qrdaftarsiswalengkap','status','v150'),('qrdaftarsiswalengkap','kamar','v150'),('qrdaftarsiswalengkap','dapur','v150'),
('qrdaftarsiswalengkap','skelas','t'),
('qrkop','kode','b'),('qrkop','namayayasan','v100'),('qrkop','alamatyayasan','v200'),('qrkop','ketuayayasan','v100'),
('qrkop','kotayayasan','v75'),('qrkop','logoyayasan','y'),('qrkop','sekolah','v150'),('qrkop','alamat','t'),
('qrkop','kepsek','v100'),('qrkop','website','v75'),('qrkop','kota','v100'),('qrkop','logo','y'),
('qrkop','telp','v50'),('qrkop','email','v50'),
('qrrootakuntansi','kode','b'),('qrrootakuntansi','root1','v75'),('qrrootakuntansi','root2','v75'),
('qrrootakuntansi','root3','v75'),('qrrootakuntansi','norek','v10'),
('qrviewpembayaran','kode','b'),('qrviewpembayaran','kodesekolah','b'),('qrviewpembayaran','kodeperiode','b'),
('qrviewpembayaran','kodemtransaksi','b'),('qrviewpembayaran','kodejenispembayaran','b'),
('qrviewpembayaran','kodebulan','b'),('qrviewpembayaran','tgl','dt'),('qrviewpembayaran','ket1','t'),
('qrviewpembayaran','nokwitansi','t'),('qrviewpembayaran','ke','b'),('qrviewpembayaran','ketsms','v200'),
('qrviewpembayaran','total','d'),('qrviewpembayaran','kodethnpelajaran','b'),
('qrsisapembayaranbulanan','kodesekolah','b'),('qrsisapembayaranbulanan','kodethnpelajaran','b'),
('qrsisapembayaranbulanan','kodeperiode','b'),('qrsisapembayaranbulanan','kodebulan','b'),
('qrsisapembayaranbulanan','kodejenispembayaran','b'),('qrsisapembayaranbulanan','sisa','d'),
('qrsisapembayaranbulanan','tagihan','d'),
('qrsisapembayaranperitem','kodeuraianpembayaran','b'),('qrsisapembayaranperitem','sisa','d'),
('qrsisapembayaranperitem','tagihan','d'),
('qrtotalpembayaran','tgl','dt'),('qrtotalpembayaran','ke','b'),('qrtotalpembayaran','kodesekolah','b'),
('qrtotalpembayaran','kodethnpelajaran','b'),('qrtotalpembayaran','kodeperiode','b'),('qrtotalpembayaran','total','d'),
('qruraianlook','kodesekolah','b'),('qruraianlook','kodethnpelajaran','b'),('qruraianlook','kodejenispembayaran','b'),
('qruraianlook','kodeuraianpembayaran','b'),('qruraianlook','uraianpembayaran','v150');

-- The four paid-line views share their columns.
insert into expected
select v, c, t
from (values ('qrviewbulanan'), ('qrviewangsuran'), ('qrviewsukarela'), ('qrviewperitem')) vv(v)
cross join (values ('kodeperiode','b'),('kodethnpelajaran','b'),('kodejenispembayaran','b'),('tgl','dt'),
                   ('ket1','t'),('kodebulan','b'),('total','d'),('kodesekolah','b')) cc(c, t);
insert into expected values ('qrviewsukarela','kodeuraianpembayaran','b'), ('qrviewperitem','kodeuraianpembayaran','b');

select col_type_is(tbl, col,
                   case ty when 'b' then 'bigint' when 't' then 'text' when 'y' then 'bytea'
                           when 'd' then 'double precision' when 'o' then 'boolean' when 'dt' then 'date' when 'i' then 'integer'
                           else 'character varying(' || substr(ty, 2) || ')' end,
                   tbl || '.' || col || ' has its type')
from expected order by tbl, col;

select col_is_pk(t, 'kode', t || ' is keyed by kode')
from (select distinct tbl as t from expected
      where tbl not like 'qr%' and tbl not in ('timportsiswa', 'timportguru')) x
order by t;

select has_view(v) from (values ('qrkelas'),('qrdaftarsiswa'),('qrdaftarsiswa2'),('qrdaftarsiswalengkap'),('qrkop'),
    ('qrrootakuntansi'),('qrviewpembayaran'),('qrviewbulanan'),('qrviewangsuran'),('qrviewsukarela'),('qrviewperitem'),
    ('qrsisapembayaranbulanan'),('qrsisapembayaranperitem'),('qrtotalpembayaran'),('qruraianlook'),
    ('timportsiswa'),('qrdaftarsiswamutasi'),('qrdaftardapursiswa'),('timportguru'),('qrrekapabsensiguru')) v(v);

select has_sequence(s) from (values ('tsiswa_kode_seq'),('tperiode_kode_seq'),('tspembayaran_kode_seq'),
    ('tspembayaranpersiswa_kode_seq')) s(s);

-- Server-assigned keys: a column default from a sequence.
select ok(column_default like 'nextval(%', table_name || '.kode has a sequence default')
from information_schema.columns
where table_schema = 'public' and column_name = 'kode'
  and table_name in ('tmsekolah','tmthnpelajaran','tmkelas','tmjurusan','tmruang','tmdapur','tspembayaran',
                     'tspembayaranpersiswa','tguru','tsiswa','tperiode')
order by table_name;

select col_is_unique('tmsekolah', 'sekolah', 'school names are unique');
select has_function('func_input_menu', array['bigint','text','text']);
select has_function('func_input_submenu', array['bigint','text','text']);

-- Indexes for the lookups of the windows.
select has_index('tsiswa', 'tsiswa_barcode_idx', 'barcode lookup');
select has_index('tspembayaranpersiswa', 'tspembayaranpersiswa_periode_idx', 'a period''s obligations');
select has_index('tmtransaksi', 'tmtransaksi_header_idx', 'a header by its five values');
select has_index('tdtransaksi', 'tdtransaksi_header_idx', 'a header''s lines');
select has_index('tperiode', 'tperiode_tahun_idx', array['kodethnpelajaran', 'kode'],
                 'a year''s enrolments in key order');

select * from finish();
rollback;
