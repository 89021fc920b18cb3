-- The foundation's money at a glance ("Ringkasan"). Each figure is the sum of the report it
-- summarises: the same rows as that report's view, summed without the columns the report shows
-- and the summary does not (names, classes' labels). A school of 0 is every school; each call is
-- planned for its own school and year (a plan made for "any school" reads the whole foundation).

-- The monthly fees as the monthly arrears list (qrtunggakanbulanan) has them, one row per
-- enrolment, type and month: owed, paid against it, and still owed. Only enrolments of a class,
-- not alumni, and for one who left only the months up to his leaving.
create function func_ringkasan_tagihan(p_kodesekolah bigint, p_kodethnpelajaran bigint)
returns table (kodeperiode bigint, kodeskelas bigint, kodebulan bigint, tagihan numeric,
               bayar numeric, tunggakan numeric)
language sql stable as $$
    with o as (
        select t.kodesekolah, t.kodeperiode, t.kodejenispembayaran, t.kodebulan,
               sum(t.total) as tagihan
        from tspembayaranpersiswa t
        join tmjenispembayaran j on j.kode = t.kodejenispembayaran
        where j.isbulanan and t.kodebulan <> 0 and t.kodethnpelajaran = p_kodethnpelajaran
          and (p_kodesekolah = 0 or t.kodesekolah = p_kodesekolah)
        group by t.kodesekolah, t.kodeperiode, t.kodejenispembayaran, t.kodebulan),
    b as (
        select m.kodesekolah, m.kodeperiode, d.kodejenispembayaran, d.kodebulan,
               sum(d.total) as bayar
        from tdtransaksi d
        join tmtransaksi m on m.kode = d.kodemtransaksi
        where m.kodeperiode <> 0 and d.ispembayaran and d.kodebulan <> 0
          and m.kodethnpelajaran = p_kodethnpelajaran
          and (p_kodesekolah = 0 or m.kodesekolah = p_kodesekolah)
        group by m.kodesekolah, m.kodeperiode, d.kodejenispembayaran, d.kodebulan)
    select o.kodeperiode, p.kodeskelas, o.kodebulan, o.tagihan::numeric,
           coalesce(b.bayar, 0)::numeric,
           greatest(o.tagihan - coalesce(b.bayar, 0), 0)::numeric
    from o
    join tperiode p on p.kode = o.kodeperiode
    left join b on b.kodesekolah = o.kodesekolah and b.kodeperiode = o.kodeperiode
               and b.kodejenispembayaran = o.kodejenispembayaran and b.kodebulan = o.kodebulan
    where p.kode <> 0 and not p.isalumni
      and (p.isaktif or p.kodebulanmutasi = 0 or o.kodebulan <= p.kodebulanmutasi)
      and exists (select from tskelas k where k.kode = p.kodeskelas)
$$;

-- Per month of the year's monthly fees: what is owed, what was paid against it and what is
-- still owed.
create function func_ringkasan_bulanan(p_kodesekolah bigint, p_kodethnpelajaran bigint)
returns table (kodebulan bigint, bulan text, tagihan numeric, terbayar numeric,
               tunggakan numeric)
language plpgsql stable set plan_cache_mode = force_custom_plan as $$
#variable_conflict use_column
begin
    return query
    select t.kodebulan, b.bulan::text, sum(t.tagihan), sum(t.bayar), sum(t.tunggakan)
        from func_ringkasan_tagihan(p_kodesekolah, p_kodethnpelajaran) t
        join tmbulan b on b.kode = t.kodebulan
        group by t.kodebulan, b.bulan
        order by t.kodebulan;
end;
$$;

-- Per class, the monthly fees still owed up to a month of the year (1 = July), largest first;
-- with how many students the class has obligations for and how many of them owe nothing.
create function func_ringkasan_kelas(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                     p_sampaibulan bigint)
returns table (skelas text, tunggakan numeric, siswa bigint, lunas bigint)
language plpgsql stable set plan_cache_mode = force_custom_plan as $$
#variable_conflict use_column
begin
    return query
    with siswa as (
            select t.kodeperiode, t.kodeskelas, sum(t.tunggakan) as tunggakan
            from func_ringkasan_tagihan(p_kodesekolah, p_kodethnpelajaran) t
            where t.kodebulan <= p_sampaibulan
            group by t.kodeperiode, t.kodeskelas),
        kelas as (
            select s.kodeskelas, sum(s.tunggakan) as tunggakan, count(*) as siswa,
                   count(*) filter (where s.tunggakan = 0) as lunas
            from siswa s group by s.kodeskelas)
        select k.skelas::text, sum(c.tunggakan)::numeric, sum(c.siswa)::bigint, sum(c.lunas)::bigint
        from kelas c join qrkelas k on k.kode = c.kodeskelas
        group by k.skelas
        order by sum(c.tunggakan) desc, k.skelas;
end;
$$;

-- What the desks took per day over the 30 days up to a day, as the payment report
-- (qrlaporanpembayaran) lists it, a day without takings at 0.
create function func_ringkasan_harian(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                      p_sampai date)
returns table (tgl date, total numeric)
language plpgsql stable set plan_cache_mode = force_custom_plan as $$
#variable_conflict use_column
begin
    return query
    with l as (
            select m.tgl, sum(d.total) as total
            from tmtransaksi m
            join tdtransaksi d on d.kodemtransaksi = m.kode and d.ispembayaran
            where m.tgl between p_sampai - 29 and p_sampai and m.kodeperiode <> 0
              and m.kodethnpelajaran = p_kodethnpelajaran
              and (p_kodesekolah = 0 or m.kodesekolah = p_kodesekolah)
            group by m.tgl)
        select h.tgl::date, coalesce(l.total, 0)::numeric
        from generate_series(p_sampai - 29, p_sampai, interval '1 day') h (tgl)
        left join l on l.tgl = h.tgl::date
        order by h.tgl;
end;
$$;

-- The cash the books hold: the cash account's balance on the balance sheet (qrneraca), the
-- posted lines' cash side and any line booked to the cash account itself.
create function func_ringkasan_kas()
returns numeric
language sql stable as $$
    with t as (
        select d.ispembayaran, d.ismasuk, d.kodejenispembayaran, d.koderoot,
               sum(d.total) as total
        from tdtransaksi d
        where d.ispost
        group by 1, 2, 3, 4)
    select coalesce(sum(case when t.ismasuk then t.total else -t.total end), 0)::numeric
         + coalesce(sum(case when t.ismasuk then -t.total else t.total end)
                        filter (where func_akun_baris(t.ispembayaran, t.koderoot, j.koderoot)
                                      = k.akun), 0)::numeric
    from t
    join tmjenispembayaran j on j.kode = t.kodejenispembayaran
    cross join (select func_akun_kas() as akun) k
$$;
