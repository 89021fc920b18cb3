-- Shared views. Recreated on every apply.

-- A class group with its label ("X IPA 1") and homeroom teacher. Row 0 of tskelas gives the
-- view's row 0.
create or replace view qrkelas as
select k.kode,
       k.kodesekolah,
       k.kodekelas,
       k.kodejurusan,
       k.koderuang,
       k.kodeguru,
       case when k.kode = 0 then '-'::text
            else concat_ws(' ', nullif(c.kelas, '-'), nullif(j.jurusan, '-'), nullif(r.ruang, '-'))
       end as skelas,
       coalesce(g.nama, '-')::varchar(150) as walikelas,
       s.sekolah
from tskelas k
left join tmkelas c on c.kode = k.kodekelas
left join tmjurusan j on j.kode = k.kodejurusan
left join tmruang r on r.kode = k.koderuang
left join tguru g on g.kode = k.kodeguru
left join tmsekolah s on s.kode = k.kodesekolah;

-- Students by enrolment. Alumni enrolments (written at graduation into the following year)
-- are left out: they are not students of that year.
create or replace view qrdaftarsiswa as
select p.kode,
       p.kodethnpelajaran,
       p.kodesekolah,
       p.kodesiswa,
       p.kodeskelas,
       s.barcode,
       s.noinduk,
       s.nisn,
       s.nama,
       s.pwd,
       k.kodekelas,
       k.kodejurusan,
       k.kodeguru as kodewali,
       k.skelas,
       sk.sekolah,
       p.isaktif,
       p.ispilih,
       p.ispost,
       p.kodedapur as kodedapurperiode
from tperiode p
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
join tmsekolah sk on sk.kode = p.kodesekolah
where not p.isalumni;

create or replace view qrdaftarsiswa2 as
select d.*,
       dp.dapur,
       s.wali,
       st.status,
       st.warna,
       s.nohpwali
from qrdaftarsiswa d
join tsiswa s on s.kode = d.kodesiswa
left join tmdapur dp on dp.kode = d.kodedapurperiode
left join tmstatus st on st.kode = s.kodestatus;

create or replace view qrdaftarsiswalengkap as
select d.*,
       s.alamat,
       s.wali,
       s.nohpwali,
       s.kodedapur,
       s.kodestatus,
       s.kodekamar,
       st.status,
       km.kamar,
       dp.dapur,
       s.tmp_lahir,
       s.tgl_lahir,
       s.notelp,
       s.asal,
       s.konsulat,
       s.ketmutasi
from qrdaftarsiswa d
join tsiswa s on s.kode = d.kodesiswa
left join tmstatus st on st.kode = s.kodestatus
left join tmkamar km on km.kode = s.kodekamar
left join tmdapur dp on dp.kode = s.kodedapur;

-- The letterhead of each school with its foundation.
create or replace view qrkop as
select s.kode,
       i.nama as namayayasan,
       i.alamat as alamatyayasan,
       i.ketua as ketuayayasan,
       i.kota as kotayayasan,
       i.logo as logoyayasan,
       s.sekolah,
       s.alamat,
       s.kepsek,
       s.website,
       s.kota,
       s.logo,
       s.telp,
       s.email
from tmsekolah s
left join tidentitas i on i.kode = coalesce(nullif(s.kodeyayasan, 0), 1);

-- Chart of accounts, one row per account (level 3) with its two parents.
create or replace view qrrootakuntansi as
select r3.kode,
       r1.root1,
       r2.root2,
       r3.root3,
       r3.norek,
       r3.koderoot2,
       r2.koderoot1,
       r1.norek as norek1,
       r2.norek as norek2,
       r3.saldonormal
from tmroot3 r3
join tmroot2 r2 on r2.kode = r3.koderoot2
join tmroot1 r1 on r1.kode = r2.koderoot1;

-- Paid lines of the payment desk: every line of a student's payment header.
create or replace view qrviewpembayaran as
select m.kode,
       m.kodesekolah,
       m.kodethnpelajaran,
       m.kodeperiode,
       d.kodemtransaksi,
       d.kodejenispembayaran,
       d.kodebulan,
       m.tgl,
       d.ket1,
       m.nokwitansi,
       m.ke,
       d.ketsms,
       d.total,
       d.kode as kodedtransaksi,
       d.kodeuraianpembayaran,
       d.angsuranke,
       d.koderoot,
       m.kodeuser,
       d.ispost
from tdtransaksi d
join tmtransaksi m on m.kode = d.kodemtransaksi
where m.kodeperiode <> 0 and d.ispembayaran;

create or replace view qrviewbulanan as
select v.kodeperiode, v.kodethnpelajaran, v.kodejenispembayaran, v.tgl, v.ket1, v.kodebulan,
       v.total, v.kodesekolah, v.kodemtransaksi, v.ke, v.nokwitansi
from qrviewpembayaran v
join tmjenispembayaran j on j.kode = v.kodejenispembayaran
where j.isbulanan;

create or replace view qrviewangsuran as
select v.kodeperiode, v.kodethnpelajaran, v.kodejenispembayaran, v.tgl, v.ket1, v.kodebulan,
       v.total, v.kodesekolah, v.angsuranke, v.kodemtransaksi, v.ke, v.nokwitansi
from qrviewpembayaran v
join tmjenispembayaran j on j.kode = v.kodejenispembayaran
where j.isangsuran;

create or replace view qrviewsukarela as
select v.kodeperiode, v.kodethnpelajaran, v.kodejenispembayaran, v.tgl, v.ket1, v.kodebulan,
       v.total, v.kodesekolah, v.kodeuraianpembayaran, v.angsuranke, v.kodemtransaksi, v.ke,
       v.nokwitansi
from qrviewpembayaran v
join tmjenispembayaran j on j.kode = v.kodejenispembayaran
where j.issukarela;

-- Per-item and voluntary lines: both windows number their part payments from this view.
create or replace view qrviewperitem as
select v.kodeperiode, v.kodethnpelajaran, v.kodejenispembayaran, v.tgl, v.ket1, v.kodebulan,
       v.total, v.kodesekolah, v.kodeuraianpembayaran, v.angsuranke, v.kodemtransaksi, v.ke,
       v.nokwitansi
from qrviewpembayaran v
join tmjenispembayaran j on j.kode = v.kodejenispembayaran
where j.isperitem or j.issukarela;

-- Remainders. tagihan is what the obligations of a period, type and month add up to; sisa is
-- that less every line posted for the same period, type and month.
create or replace view qrsisapembayaranbulanan as
select o.kodesekolah,
       o.kodethnpelajaran,
       o.kodeperiode,
       o.kodebulan,
       o.kodejenispembayaran,
       o.tagihan - coalesce(p.bayar, 0) as sisa,
       o.tagihan,
       coalesce(p.bayar, 0) as bayar
from (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodebulan,
             t.kodejenispembayaran, sum(t.total) as tagihan
      from tspembayaranpersiswa t
      join tmjenispembayaran j on j.kode = t.kodejenispembayaran
      where j.isbulanan or j.isangsuran
      group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodebulan,
               t.kodejenispembayaran) o
left join (select m.kodeperiode, d.kodejenispembayaran, d.kodebulan, sum(d.total) as bayar
           from tdtransaksi d
           join tmtransaksi m on m.kode = d.kodemtransaksi
           where m.kodeperiode <> 0
           group by m.kodeperiode, d.kodejenispembayaran, d.kodebulan) p
       on p.kodeperiode = o.kodeperiode
      and p.kodejenispembayaran = o.kodejenispembayaran
      and p.kodebulan = o.kodebulan;

create or replace view qrsisapembayaranperitem as
select o.kodesekolah,
       o.kodethnpelajaran,
       o.kodeperiode,
       o.kodebulan,
       o.kodejenispembayaran,
       o.kodeuraianpembayaran,
       o.tagihan - coalesce(p.bayar, 0) as sisa,
       o.tagihan,
       coalesce(p.bayar, 0) as bayar
from (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodebulan,
             t.kodejenispembayaran, t.kodeuraianpembayaran, sum(t.total) as tagihan
      from tspembayaranpersiswa t
      group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodebulan,
               t.kodejenispembayaran, t.kodeuraianpembayaran) o
left join (select m.kodeperiode, d.kodejenispembayaran, d.kodeuraianpembayaran, d.kodebulan,
                  sum(d.total) as bayar
           from tdtransaksi d
           join tmtransaksi m on m.kode = d.kodemtransaksi
           where m.kodeperiode <> 0
           group by m.kodeperiode, d.kodejenispembayaran, d.kodeuraianpembayaran,
                    d.kodebulan) p
       on p.kodeperiode = o.kodeperiode
      and p.kodejenispembayaran = o.kodejenispembayaran
      and p.kodeuraianpembayaran = o.kodeuraianpembayaran
      and p.kodebulan = o.kodebulan;

-- Total of one receipt (one payment header).
create or replace view qrtotalpembayaran as
select m.tgl,
       m.ke,
       m.kodesekolah,
       m.kodethnpelajaran,
       m.kodeperiode,
       m.kode as kodemtransaksi,
       coalesce(sum(d.total), 0) as total
from tmtransaksi m
left join tdtransaksi d on d.kodemtransaksi = m.kode
where m.kodeperiode <> 0
group by m.kode, m.tgl, m.ke, m.kodesekolah, m.kodethnpelajaran, m.kodeperiode;

-- Items that the class fee table gives each payment type, plus the row for "no item".
create or replace view qruraianlook as
select 0::bigint as kodesekolah,
       0::bigint as kodethnpelajaran,
       0::bigint as kodejenispembayaran,
       u.kode as kodeuraianpembayaran,
       u.uraianpembayaran,
       u.norek
from tmuraianpembayaran u
where u.kode = 0
union all
select distinct s.kodesekolah,
       s.kodethnpelajaran,
       s.kodejenispembayaran,
       s.kodeuraianpembayaran,
       u.uraianpembayaran,
       u.norek
from tspembayaran s
join tmuraianpembayaran u on u.kode = s.kodeuraianpembayaran
where s.kodeuraianpembayaran <> 0;
