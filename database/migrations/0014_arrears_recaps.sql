-- Arrears and recaps: who still owes what per payment type (monthly, installment, per item,
-- voluntary), and the paid lines of each kind that the student x month (or installment) recaps
-- cross-tabulate.
--
-- Every figure comes from the obligations (tspembayaranpersiswa) and the payment lines
-- (tdtransaksi under a student's header). An obligation's arrears are its total less what was
-- paid against it, never below zero: an overpaid month is settled, it does not lower the arrears
-- of another month. A cancelled line is gone from tdtransaksi, so it counts for nothing.
-- Enrolment row 0 and alumni enrolments (written at graduation into the following year) are no
-- students of a year and appear nowhere. A student who transferred out (enrolment switched off,
-- the month kept in kodebulanmutasi) owes no month after the one he left in.
--
-- The payment sums are grouped by school and year as well as by enrolment, so a window's
-- condition on school, year and type reaches both the obligations and the payments.

-- What the recaps read of the monthly desk's lines, also where this lands before it: the
-- kitchen a line was paid to, and the enrolment's headers by index.
alter table tdtransaksi add column if not exists kodedapur bigint not null default 0
    references tmdapur (kode);
create index if not exists tmtransaksi_periode_idx on tmtransaksi (kodeperiode);

create or replace view qrtunggakanbulanan as
select o.kodesekolah,
       o.kodethnpelajaran,
       o.kodeperiode,
       o.kodebulan,
       s.noinduk,
       s.nama,
       k.skelas,
       o.kodejenispembayaran,
       o.tagihan as total,
       greatest(o.tagihan - coalesce(b.bayar, 0), 0) as tunggakan,
       bl.bulan,
       coalesce(b.bayar, 0) as bayar
from (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodejenispembayaran,
             t.kodebulan, sum(t.total) as tagihan
      from tspembayaranpersiswa t
      join tmjenispembayaran j on j.kode = t.kodejenispembayaran
      where j.isbulanan and t.kodebulan <> 0
      group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodejenispembayaran,
               t.kodebulan) o
join tperiode p on p.kode = o.kodeperiode
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
join tmbulan bl on bl.kode = o.kodebulan
left join (select m.kodesekolah, m.kodethnpelajaran, m.kodeperiode, d.kodejenispembayaran,
                  d.kodebulan, sum(d.total) as bayar
           from tdtransaksi d
           join tmtransaksi m on m.kode = d.kodemtransaksi
           where m.kodeperiode <> 0 and d.ispembayaran
           group by m.kodesekolah, m.kodethnpelajaran, m.kodeperiode, d.kodejenispembayaran,
                    d.kodebulan) b
       on b.kodesekolah = o.kodesekolah
      and b.kodethnpelajaran = o.kodethnpelajaran
      and b.kodeperiode = o.kodeperiode
      and b.kodejenispembayaran = o.kodejenispembayaran
      and b.kodebulan = o.kodebulan
where p.kode <> 0
  and not p.isalumni
  and (p.isaktif or p.kodebulanmutasi = 0 or o.kodebulan <= p.kodebulanmutasi);

-- One row per enrolment and installment type: the whole obligation against every instalment.
create or replace view qrtunggakanangsuran as
select o.kodesekolah,
       o.kodethnpelajaran,
       o.kodeperiode,
       s.noinduk,
       s.nama,
       k.skelas,
       o.kodejenispembayaran,
       o.tagihan as total,
       greatest(o.tagihan - coalesce(b.bayar, 0), 0) as tunggakan,
       coalesce(b.bayar, 0) as bayar
from (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodejenispembayaran,
             sum(t.total) as tagihan
      from tspembayaranpersiswa t
      join tmjenispembayaran j on j.kode = t.kodejenispembayaran
      where j.isangsuran
      group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodejenispembayaran) o
join tperiode p on p.kode = o.kodeperiode
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
left join (select m.kodesekolah, m.kodethnpelajaran, m.kodeperiode, d.kodejenispembayaran,
                  sum(d.total) as bayar
           from tdtransaksi d
           join tmtransaksi m on m.kode = d.kodemtransaksi
           where m.kodeperiode <> 0 and d.ispembayaran
           group by m.kodesekolah, m.kodethnpelajaran, m.kodeperiode, d.kodejenispembayaran) b
       on b.kodesekolah = o.kodesekolah
      and b.kodethnpelajaran = o.kodethnpelajaran
      and b.kodeperiode = o.kodeperiode
      and b.kodejenispembayaran = o.kodejenispembayaran
where p.kode <> 0
  and not p.isalumni;

-- One row per enrolment, type and item, for per-item and voluntary types alike.
create or replace view qrtunggakanperitem as
select o.kodesekolah,
       o.kodethnpelajaran,
       o.kodeperiode,
       s.noinduk,
       s.nama,
       k.skelas,
       o.kodejenispembayaran,
       o.tagihan as total,
       greatest(o.tagihan - coalesce(b.bayar, 0), 0) as tunggakan,
       o.kodeuraianpembayaran,
       coalesce(b.bayar, 0) as bayar
from (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodejenispembayaran,
             t.kodeuraianpembayaran, sum(t.total) as tagihan
      from tspembayaranpersiswa t
      join tmjenispembayaran j on j.kode = t.kodejenispembayaran
      where j.isperitem or j.issukarela
      group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodejenispembayaran,
               t.kodeuraianpembayaran) o
join tperiode p on p.kode = o.kodeperiode
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
left join (select m.kodesekolah, m.kodethnpelajaran, m.kodeperiode, d.kodejenispembayaran,
                  d.kodeuraianpembayaran, sum(d.total) as bayar
           from tdtransaksi d
           join tmtransaksi m on m.kode = d.kodemtransaksi
           where m.kodeperiode <> 0 and d.ispembayaran
           group by m.kodesekolah, m.kodethnpelajaran, m.kodeperiode, d.kodejenispembayaran,
                    d.kodeuraianpembayaran) b
       on b.kodesekolah = o.kodesekolah
      and b.kodethnpelajaran = o.kodethnpelajaran
      and b.kodeperiode = o.kodeperiode
      and b.kodejenispembayaran = o.kodejenispembayaran
      and b.kodeuraianpembayaran = o.kodeuraianpembayaran
where p.kode <> 0
  and not p.isalumni;

-- The students of the year asked a voluntary contribution of one item who have not given it:
-- less than the amount asked, or nothing at all where no amount was set (total 0). A student
-- who transferred out is no longer asked. total is what was asked, tunggakan what is open.
create or replace function func_view_tunggakan_sukarela(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodejenispembayaran bigint, p_kodeuraianpembayaran bigint)
returns table (kodesekolah bigint, kodethnpelajaran bigint, kodeperiode bigint,
               noinduk varchar, nama varchar, skelas text, kodejenispembayaran bigint,
               total double precision, tunggakan double precision, kodeuraianpembayaran bigint)
language sql stable as $$
    select v.kodesekolah, v.kodethnpelajaran, v.kodeperiode, v.noinduk, v.nama, v.skelas,
           v.kodejenispembayaran, v.total, v.tunggakan, v.kodeuraianpembayaran
    from qrtunggakanperitem v
    join tmjenispembayaran j on j.kode = v.kodejenispembayaran
    join tperiode p on p.kode = v.kodeperiode
    where v.kodesekolah = p_kodesekolah and v.kodethnpelajaran = p_kodethnpelajaran
      and v.kodejenispembayaran = p_kodejenispembayaran
      and v.kodeuraianpembayaran = p_kodeuraianpembayaran
      and j.issukarela and p.isaktif
      and (v.bayar = 0 or v.bayar < v.total)
    order by v.noinduk, v.kodeperiode
$$;

-- Recaps: one row per payment line of a student. besar is what the line paid, total what the
-- obligation it paid against asks for. dapur is the kitchen the line was paid to (kitchen fees
-- record it), otherwise the kitchen of the student's enrolment. A recap is of one class or
-- kitchen: the enrolments come first so the class picks the few students whose headers and
-- lines are read by their indexes, and each line looks up its own obligation.
create or replace view qrrekapbulanan as
select m.kodesekolah,
       m.kodethnpelajaran,
       m.kodeperiode,
       d.kodebulan,
       s.noinduk,
       s.nama,
       k.skelas,
       bl.bulan,
       d.kodejenispembayaran,
       coalesce((select sum(t.total) from tspembayaranpersiswa t
                 where t.kodeperiode = m.kodeperiode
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
where j.isbulanan and d.ispembayaran and m.kodeperiode <> 0 and d.kodebulan <> 0
  and not p.isalumni;

-- Installments are numbered per student and type in the order they were paid, so a cancelled
-- instalment leaves no gap and no number twice. The class label is among the partition's keys
-- (it follows from the enrolment), so a recap's class condition is applied before numbering.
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
from (select m.kodesekolah,
             m.kodethnpelajaran,
             m.kodeperiode,
             s.noinduk,
             s.nama,
             k.skelas,
             d.kodejenispembayaran,
             coalesce(o.tagihan, 0) as total,
             m.tgl,
             d.total as besar,
             row_number() over (partition by m.kodesekolah, m.kodethnpelajaran, k.skelas,
                                             m.kodeperiode, d.kodejenispembayaran
                                order by m.tgl, d.kode) as angsuranke,
             d.kode as kodedtransaksi
      from tdtransaksi d
      join tmtransaksi m on m.kode = d.kodemtransaksi
      join tmjenispembayaran j on j.kode = d.kodejenispembayaran
      join tperiode p on p.kode = m.kodeperiode
      join tsiswa s on s.kode = p.kodesiswa
      join qrkelas k on k.kode = p.kodeskelas
      left join (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodejenispembayaran,
                        sum(t.total) as tagihan
                 from tspembayaranpersiswa t
                 group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode,
                          t.kodejenispembayaran) o
             on o.kodesekolah = m.kodesekolah
            and o.kodethnpelajaran = m.kodethnpelajaran
            and o.kodeperiode = m.kodeperiode
            and o.kodejenispembayaran = d.kodejenispembayaran
      where j.isangsuran and d.ispembayaran and m.kodeperiode <> 0 and not p.isalumni) r;

-- Part payments of an item, numbered per student, type and item in the order they were paid;
-- the heading names the item ("Seragam ke-2").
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
from (select m.kodesekolah,
             m.kodethnpelajaran,
             m.kodeperiode,
             s.noinduk,
             s.nama,
             k.skelas,
             d.kodejenispembayaran,
             d.kodeuraianpembayaran,
             coalesce(o.tagihan, 0) as total,
             m.tgl,
             d.total as besar,
             row_number() over (partition by m.kodesekolah, m.kodethnpelajaran, k.skelas,
                                             m.kodeperiode, d.kodejenispembayaran,
                                             d.kodeuraianpembayaran
                                order by m.tgl, d.kode) as angsuranke,
             d.kode as kodedtransaksi
      from tdtransaksi d
      join tmtransaksi m on m.kode = d.kodemtransaksi
      join tmjenispembayaran j on j.kode = d.kodejenispembayaran
      join tperiode p on p.kode = m.kodeperiode
      join tsiswa s on s.kode = p.kodesiswa
      join qrkelas k on k.kode = p.kodeskelas
      left join (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodejenispembayaran,
                        t.kodeuraianpembayaran, sum(t.total) as tagihan
                 from tspembayaranpersiswa t
                 group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode,
                          t.kodejenispembayaran, t.kodeuraianpembayaran) o
             on o.kodesekolah = m.kodesekolah
            and o.kodethnpelajaran = m.kodethnpelajaran
            and o.kodeperiode = m.kodeperiode
            and o.kodejenispembayaran = d.kodejenispembayaran
            and o.kodeuraianpembayaran = d.kodeuraianpembayaran
      where j.isperitem and d.ispembayaran and m.kodeperiode <> 0 and not p.isalumni) r
left join tmuraianpembayaran u on u.kode = r.kodeuraianpembayaran;
