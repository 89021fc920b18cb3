-- The foundation's money at a glance ("Ringkasan"): each figure is the sum of the report it
-- summarises, read from that report's own view. A school of 0 is every school.

-- Per month of the year's monthly fees: what is owed, what was paid against it and what is
-- still owed (the monthly arrears list, qrtunggakanbulanan).
create function func_ringkasan_bulanan(p_kodesekolah bigint, p_kodethnpelajaran bigint)
returns table (kodebulan bigint, bulan text, tagihan numeric, terbayar numeric,
               tunggakan numeric)
language sql stable as $$
    select q.kodebulan, q.bulan::text, sum(q.total)::numeric, sum(q.bayar)::numeric,
           sum(q.tunggakan)::numeric
    from qrtunggakanbulanan q
    where q.kodethnpelajaran = p_kodethnpelajaran
      and (p_kodesekolah = 0 or q.kodesekolah = p_kodesekolah)
    group by q.kodebulan, q.bulan
    order by q.kodebulan
$$;

-- Per class, the monthly fees still owed up to a month of the year (1 = July), largest first;
-- with how many students the class has obligations for and how many of them owe nothing.
create function func_ringkasan_kelas(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                     p_sampaibulan bigint)
returns table (skelas text, tunggakan numeric, siswa bigint, lunas bigint)
language sql stable as $$
    with siswa as (
        select q.kodeperiode, q.skelas, sum(q.tunggakan) as tunggakan
        from qrtunggakanbulanan q
        where q.kodethnpelajaran = p_kodethnpelajaran
          and (p_kodesekolah = 0 or q.kodesekolah = p_kodesekolah)
          and q.kodebulan <= p_sampaibulan
        group by q.kodeperiode, q.skelas)
    select s.skelas::text, sum(s.tunggakan)::numeric, count(*),
           count(*) filter (where s.tunggakan = 0)
    from siswa s
    group by s.skelas
    order by sum(s.tunggakan) desc, s.skelas
$$;

-- What the desks took per day over the 30 days up to a day (the payment report,
-- qrlaporanpembayaran), a day without takings at 0.
create function func_ringkasan_harian(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                      p_sampai date)
returns table (tgl date, total numeric)
language sql stable as $$
    select h.tgl::date, coalesce(sum(l.total), 0)::numeric
    from generate_series(p_sampai - 29, p_sampai, interval '1 day') h (tgl)
    left join qrlaporanpembayaran l
           on l.tgl = h.tgl::date and l.kodethnpelajaran = p_kodethnpelajaran
          and (p_kodesekolah = 0 or l.kodesekolah = p_kodesekolah)
    group by h.tgl
    order by h.tgl
$$;

-- The cash the books hold: the cash account's balance on the balance sheet (qrneraca).
create function func_ringkasan_kas()
returns numeric
language sql stable as $$
    select coalesce(sum(n.debet - n.kredit), 0)::numeric
    from qrneraca n where n.kode = func_akun_kas()
$$;
