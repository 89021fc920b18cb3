-- Students who left are marked where the year's students are listed: "statusmutasi" holds
-- "Mutasi <month>" for a switched-off enrolment (not an alumnus), the student's status
-- otherwise. The month of a transfer is the one the window gives (the trigger fills today's
-- month only when a writer leaves it as it was).
create or replace view qrdaftarsiswalengkap as
select d.kode,
       d.kodethnpelajaran,
       d.kodesekolah,
       d.kodesiswa,
       d.kodeskelas,
       d.barcode,
       d.noinduk,
       d.nisn,
       d.nama,
       d.pwd,
       d.kodekelas,
       d.kodejurusan,
       d.kodewali,
       d.skelas,
       d.sekolah,
       d.isaktif,
       d.ispilih,
       d.ispost,
       d.kodedapurperiode,
       s.alamat,
       s.wali,
       s.nohpwali,
       d.kodedapurperiode as kodedapur,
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
       (case when d.kode <> 0 and not p.isaktif and not p.isalumni
             then 'Mutasi' || coalesce(' ' || nullif(b.bulan, '-'), '')
             else st.status end)::varchar(150) as statusmutasi
from qrdaftarsiswa d
join tsiswa s on s.kode = d.kodesiswa
join tperiode p on p.kode = d.kode
left join tmstatus st on st.kode = s.kodestatus
left join tmkamar km on km.kode = s.kodekamar
left join tmdapur dp on dp.kode = d.kodedapurperiode
left join tmbulan b on b.kode = p.kodebulanmutasi;
