-- The foundation's money at a glance ("Ringkasan"). Each figure is the sum of the report it
-- summarises, read from that report's own view (the takings apart: see below). A school of 0 is
-- every school; each call is planned for its own school and year (a plan made for "any school"
-- reads the whole foundation).

-- Per month of the year's monthly fees: what is owed, what was paid against it and what is
-- still owed (the monthly arrears list, qrtunggakanbulanan).
create function func_ringkasan_bulanan(p_kodesekolah bigint, p_kodethnpelajaran bigint)
returns table (kodebulan bigint, bulan text, tagihan numeric, terbayar numeric,
               tunggakan numeric)
language plpgsql stable set plan_cache_mode = force_custom_plan as $$
#variable_conflict use_column
begin
    return query
    select q.kodebulan, q.bulan::text, sum(q.total)::numeric, sum(q.bayar)::numeric,
           sum(q.tunggakan)::numeric
    from qrtunggakanbulanan q
    where q.kodethnpelajaran = p_kodethnpelajaran
      and (p_kodesekolah = 0 or q.kodesekolah = p_kodesekolah)
    group by q.kodebulan, q.bulan
    order by q.kodebulan;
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
        select q.kodeperiode, q.skelas, sum(q.tunggakan) as tunggakan
        from qrtunggakanbulanan q
        where q.kodethnpelajaran = p_kodethnpelajaran
          and (p_kodesekolah = 0 or q.kodesekolah = p_kodesekolah)
          and q.kodebulan <= p_sampaibulan
        group by q.kodeperiode, q.skelas)
    select s.skelas::text, sum(s.tunggakan)::numeric, count(*), count(*) filter (where s.tunggakan = 0)
    from siswa s
    group by s.skelas
    order by sum(s.tunggakan) desc, s.skelas;
end;
$$;

-- What the desks took per day over the 30 days up to a day, a day without takings at 0: the
-- rows of the payment report (qrlaporanpembayaran: the payment lines of headers of an
-- enrolment), summed without the student, class and cashier the report joins to print them,
-- which costs eight times as much (852 ms against 101 ms on the scale data).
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

-- The cash the books hold: the cash account's balance on the balance sheet (qrneraca).
create function func_ringkasan_kas()
returns numeric
language sql stable as $$
    select coalesce(sum(n.debet - n.kredit), 0)::numeric
    from qrneraca n where n.kode = func_akun_kas()
$$;
