-- Arrears, recaps and the full student list cost what the rows asked for cost, not what the
-- foundation holds.
--
-- The arrears views summed every enrolment's obligations and payments of the school and year
-- before a class condition could pick the few it asked for: one class cost as much as the whole
-- school, and grew with it. Now the enrolments come first (their school, year and class by
-- index) and each enrolment's obligations and payments are summed by its own index entries.
-- The school and year a row is listed under are its enrolment's; the obligations and headers
-- of an enrolment carry the same (every writer takes them from the enrolment), and a row that
-- did not would now be counted with its enrolment instead of being left out of both.
--
-- The indexes an enrolment's sums read carry the columns those sums need, so they are read
-- without visiting the table rows; the kind of a payment type is looked up once per sum, not
-- once per obligation. The balance sheet's sums of the posted lines read an index of their own.

drop index if exists tspembayaranpersiswa_periode_idx;
create index tspembayaranpersiswa_periode_idx
    on tspembayaranpersiswa (kodeperiode, kodejenispembayaran, kodebulan)
    include (kodeuraianpembayaran, total);
drop index if exists tmtransaksi_periode_idx;
create index tmtransaksi_periode_idx on tmtransaksi (kodeperiode) include (kode, tgl);
drop index if exists tdtransaksi_header_idx;
create index tdtransaksi_header_idx
    on tdtransaksi (kodemtransaksi, kodejenispembayaran, kodebulan)
    include (kodeuraianpembayaran, ispembayaran, total);
create index tdtransaksi_diposting_idx
    on tdtransaksi (ispembayaran, ismasuk, kodejenispembayaran, koderoot) include (total)
    where ispost;

create or replace view qrtunggakanbulanan as
select p.kodesekolah,
       p.kodethnpelajaran,
       p.kode as kodeperiode,
       x.kodebulan,
       s.noinduk,
       s.nama,
       k.skelas,
       x.kodejenispembayaran,
       x.tagihan as total,
       greatest(x.tagihan - x.bayar, 0) as tunggakan,
       bl.bulan,
       x.bayar
from tperiode p
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
cross join lateral (
    select o.kodejenispembayaran, o.kodebulan, o.tagihan, coalesce(b.bayar, 0) as bayar
    from (select t.kodejenispembayaran, t.kodebulan, sum(t.total) as tagihan
          from tspembayaranpersiswa t
          where t.kodeperiode = p.kode and t.kodebulan <> 0
          group by t.kodejenispembayaran, t.kodebulan) o
    left join (select d.kodejenispembayaran, d.kodebulan, sum(d.total) as bayar
               from tmtransaksi m
               join tdtransaksi d on d.kodemtransaksi = m.kode
               where m.kodeperiode = p.kode and d.ispembayaran
               group by d.kodejenispembayaran, d.kodebulan) b
           on b.kodejenispembayaran = o.kodejenispembayaran and b.kodebulan = o.kodebulan) x
join tmjenispembayaran j on j.kode = x.kodejenispembayaran and j.isbulanan
join tmbulan bl on bl.kode = x.kodebulan
where p.kode <> 0
  and not p.isalumni
  and (p.isaktif or p.kodebulanmutasi = 0 or x.kodebulan <= p.kodebulanmutasi);

create or replace view qrtunggakanangsuran as
select p.kodesekolah,
       p.kodethnpelajaran,
       p.kode as kodeperiode,
       s.noinduk,
       s.nama,
       k.skelas,
       x.kodejenispembayaran,
       x.tagihan as total,
       greatest(x.tagihan - x.bayar, 0) as tunggakan,
       x.bayar
from tperiode p
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
cross join lateral (
    select o.kodejenispembayaran, o.tagihan, coalesce(b.bayar, 0) as bayar
    from (select t.kodejenispembayaran, sum(t.total) as tagihan
          from tspembayaranpersiswa t
          where t.kodeperiode = p.kode
          group by t.kodejenispembayaran) o
    left join (select d.kodejenispembayaran, sum(d.total) as bayar
               from tmtransaksi m
               join tdtransaksi d on d.kodemtransaksi = m.kode
               where m.kodeperiode = p.kode and d.ispembayaran
               group by d.kodejenispembayaran) b
           on b.kodejenispembayaran = o.kodejenispembayaran) x
join tmjenispembayaran j on j.kode = x.kodejenispembayaran and j.isangsuran
where p.kode <> 0
  and not p.isalumni;

create or replace view qrtunggakanperitem as
select p.kodesekolah,
       p.kodethnpelajaran,
       p.kode as kodeperiode,
       s.noinduk,
       s.nama,
       k.skelas,
       x.kodejenispembayaran,
       x.tagihan as total,
       greatest(x.tagihan - x.bayar, 0) as tunggakan,
       x.kodeuraianpembayaran,
       x.bayar
from tperiode p
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
cross join lateral (
    select o.kodejenispembayaran, o.kodeuraianpembayaran, o.tagihan,
           coalesce(b.bayar, 0) as bayar
    from (select t.kodejenispembayaran, t.kodeuraianpembayaran, sum(t.total) as tagihan
          from tspembayaranpersiswa t
          where t.kodeperiode = p.kode
          group by t.kodejenispembayaran, t.kodeuraianpembayaran) o
    left join (select d.kodejenispembayaran, d.kodeuraianpembayaran, sum(d.total) as bayar
               from tmtransaksi m
               join tdtransaksi d on d.kodemtransaksi = m.kode
               where m.kodeperiode = p.kode and d.ispembayaran
               group by d.kodejenispembayaran, d.kodeuraianpembayaran) b
           on b.kodejenispembayaran = o.kodejenispembayaran
          and b.kodeuraianpembayaran = o.kodeuraianpembayaran) x
join tmjenispembayaran j on j.kode = x.kodejenispembayaran and (j.isperitem or j.issukarela)
where p.kode <> 0
  and not p.isalumni;

-- Recaps: the school and year are the enrolment's, so a class's enrolments are found by their
-- index before their headers; each line looks up its own obligation.
create or replace view qrrekapbulanan as
select p.kodesekolah,
       p.kodethnpelajaran,
       p.kode as kodeperiode,
       d.kodebulan,
       s.noinduk,
       s.nama,
       k.skelas,
       bl.bulan,
       d.kodejenispembayaran,
       coalesce((select sum(t.total) from tspembayaranpersiswa t
                 where t.kodeperiode = p.kode
                   and t.kodejenispembayaran = d.kodejenispembayaran
                   and t.kodebulan = d.kodebulan), 0) as total,
       m.tgl,
       d.total as besar,
       dk.dapur::text as dapur,
       d.kode as kodedtransaksi
from tperiode p
join qrkelas k on k.kode = p.kodeskelas
join tsiswa s on s.kode = p.kodesiswa
join tmtransaksi m on m.kodeperiode = p.kode
join tdtransaksi d on d.kodemtransaksi = m.kode
join tmjenispembayaran j on j.kode = d.kodejenispembayaran
join tmbulan bl on bl.kode = d.kodebulan
join tmdapur dk on dk.kode = case when d.kodedapur <> 0 then d.kodedapur else p.kodedapur end
where j.isbulanan and d.ispembayaran and p.kode <> 0 and d.kodebulan <> 0
  and not p.isalumni;

create or replace view qrrekapangsuran as
select r.kodesekolah,
       r.kodethnpelajaran,
       r.kodeperiode,
       r.noinduk,
       r.nama,
       r.skelas,
       r.kodejenispembayaran,
       'Angsuran ke-' || r.angsuranke as ket5,
       r.total,
       r.tgl,
       r.besar,
       r.angsuranke,
       r.kodedtransaksi
from (select p.kodesekolah,
             p.kodethnpelajaran,
             p.kode as kodeperiode,
             s.noinduk,
             s.nama,
             k.skelas,
             d.kodejenispembayaran,
             coalesce((select sum(t.total) from tspembayaranpersiswa t
                       where t.kodeperiode = p.kode
                         and t.kodejenispembayaran = d.kodejenispembayaran), 0) as total,
             m.tgl,
             d.total as besar,
             row_number() over (partition by p.kodesekolah, p.kodethnpelajaran, k.skelas,
                                             p.kode, d.kodejenispembayaran
                                order by m.tgl, d.kode) as angsuranke,
             d.kode as kodedtransaksi
      from tperiode p
      join qrkelas k on k.kode = p.kodeskelas
      join tsiswa s on s.kode = p.kodesiswa
      join tmtransaksi m on m.kodeperiode = p.kode
      join tdtransaksi d on d.kodemtransaksi = m.kode
      join tmjenispembayaran j on j.kode = d.kodejenispembayaran
      where j.isangsuran and d.ispembayaran and p.kode <> 0 and not p.isalumni) r;

create or replace view qrrekapperitem as
select r.kodesekolah,
       r.kodethnpelajaran,
       r.kodeperiode,
       r.noinduk,
       r.nama,
       r.skelas,
       r.kodejenispembayaran,
       r.kodeuraianpembayaran,
       coalesce(u.uraianpembayaran, '') || ' ke-' || r.angsuranke as ket5,
       r.total,
       r.tgl,
       r.besar,
       r.angsuranke,
       r.kodedtransaksi
from (select p.kodesekolah,
             p.kodethnpelajaran,
             p.kode as kodeperiode,
             s.noinduk,
             s.nama,
             k.skelas,
             d.kodejenispembayaran,
             d.kodeuraianpembayaran,
             coalesce((select sum(t.total) from tspembayaranpersiswa t
                       where t.kodeperiode = p.kode
                         and t.kodejenispembayaran = d.kodejenispembayaran
                         and t.kodeuraianpembayaran = d.kodeuraianpembayaran), 0) as total,
             m.tgl,
             d.total as besar,
             row_number() over (partition by p.kodesekolah, p.kodethnpelajaran, k.skelas,
                                             p.kode, d.kodejenispembayaran,
                                             d.kodeuraianpembayaran
                                order by m.tgl, d.kode) as angsuranke,
             d.kode as kodedtransaksi
      from tperiode p
      join qrkelas k on k.kode = p.kodeskelas
      join tsiswa s on s.kode = p.kodesiswa
      join tmtransaksi m on m.kodeperiode = p.kode
      join tdtransaksi d on d.kodemtransaksi = m.kode
      join tmjenispembayaran j on j.kode = d.kodejenispembayaran
      where j.isperitem and d.ispembayaran and p.kode <> 0 and not p.isalumni) r
left join tmuraianpembayaran u on u.kode = r.kodeuraianpembayaran;

-- The full student list reads the enrolment and the student once each (it read both twice,
-- the enrolment the second time for the month a student left in, across every year).
create or replace view qrdaftarsiswalengkap as
select p.kode,
       p.kodethnpelajaran,
       p.kodesekolah,
       p.kodesiswa,
       p.kodeskelas,
       s.barcode,
       s.noinduk,
       s.nisn,
       s.nama,
       null::varchar(128) as pwd,
       k.kodekelas,
       k.kodejurusan,
       k.kodeguru as kodewali,
       k.skelas,
       sk.sekolah,
       p.isaktif,
       p.ispilih,
       p.ispost,
       p.kodedapur as kodedapurperiode,
       s.alamat,
       s.wali,
       s.nohpwali,
       p.kodedapur as kodedapur,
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
       s.ketmutasi,
       (case when p.kode <> 0 and not p.isaktif
             then 'Mutasi' || coalesce(' ' || nullif(b.bulan, '-'), '')
             else st.status end)::varchar(150) as statusmutasi
from tperiode p
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
join tmsekolah sk on sk.kode = p.kodesekolah
left join tmstatus st on st.kode = s.kodestatus
left join tmkamar km on km.kode = s.kodekamar
left join tmdapur dp on dp.kode = p.kodedapur
left join tmbulan b on b.kode = p.kodebulanmutasi
where not p.isalumni;
