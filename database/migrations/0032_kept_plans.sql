-- The functions every payment calls keep their plans.
--
-- A function written in SQL that cannot be inlined (a security definer, or a body with a FROM or
-- a sub-select) is parsed and planned again at every call; one in PL/pgSQL plans its statements
-- once per session. These are the ones a payment calls once or several times each: the rights
-- check of every written row, the session's person, what a bill is and what was paid on it,
-- the connection that posts a line. Same arguments, results, volatility and security as before;
-- only the language changes.
--
-- The connection's name reads the one server process's row (pg_stat_get_activity(pid)) rather
-- than the whole pg_stat_activity view: the same text, without a snapshot of every backend.

create or replace function func_sesi_koneksi()
returns text
language plpgsql stable as $$
begin
    return 'koneksi:' || pg_backend_pid() || '@'
           || coalesce((select extract(epoch from a.backend_start)::text
                        from pg_stat_get_activity(pg_backend_pid()) a), '');
end;
$$;

create or replace function func_sudah_dibayar(p_kodeperiode bigint, p_kodejenispembayaran bigint,
                                              p_kodebulan bigint, p_kodeuraianpembayaran bigint,
                                              p_peritem boolean, p_kecuali bigint default null)
returns double precision
language plpgsql stable as $$
begin
    return (select coalesce(sum(d.total), 0)
            from tdtransaksi d
            join tmtransaksi m on m.kode = d.kodemtransaksi
            where m.kodeperiode = p_kodeperiode and d.kodejenispembayaran = p_kodejenispembayaran
              and d.kodebulan = p_kodebulan
              and (not p_peritem or d.kodeuraianpembayaran = p_kodeuraianpembayaran)
              and (p_kecuali is null or d.kode <> p_kecuali));
end;
$$;

create or replace function func_tagihan(p_kodeperiode bigint, p_kodejenispembayaran bigint,
                                        p_kodebulan bigint, p_kodeuraianpembayaran bigint,
                                        p_peritem boolean, out jumlah bigint,
                                        out tagihan double precision)
returns record
language plpgsql stable as $$
begin
    select count(*), coalesce(sum(o.total), 0) into jumlah, tagihan
    from tspembayaranpersiswa o
    where o.kodeperiode = p_kodeperiode and o.kodejenispembayaran = p_kodejenispembayaran
      and o.kodebulan = p_kodebulan
      and (not p_peritem or o.kodeuraianpembayaran = p_kodeuraianpembayaran);
end;
$$;

create or replace function func_tahun_bulan(p_kodethnpelajaran bigint, p_kodebulan bigint)
returns text
language plpgsql stable as $$
begin
    return (select coalesce((substring(t.thnpelajaran from '[0-9]{4}')::int
                             + case when b.idbulan between 1 and 6 then 1 else 0 end)::text, '')
            from tmthnpelajaran t, tmbulan b
            where t.kode = p_kodethnpelajaran and b.kode = p_kodebulan);
end;
$$;

create or replace function func_pengguna_sesi(out jenis text, out kode bigint,
                                              out kodesekolah bigint)
returns record
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
    select x.jenis, x.kode, x.kodesekolah into jenis, kode, kodesekolah
    from (select 'user'::text as jenis, u.kode, u.kodesekolah, 1 as urut
          from tuser u where u.peran = session_user
          union all
          select 'super', 0, 0, 2 from tsuperuser s where s.peran = session_user) x
    order by x.urut
    limit 1;
end;
$$;

create or replace function func_hak_admin()
returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
    return exists (select from tsuperuser where peran = session_user)
        or pg_has_role(session_user, 'lumbara_owner', 'USAGE')
        or (select rolsuper from pg_roles where rolname = session_user);
end;
$$;

create or replace function func_punya_hak(p_menu text)
returns boolean
language plpgsql stable security definer set search_path = public, pg_temp as $$
begin
    return func_hak_admin()
        or exists (select from tmenu m join tuser u on u.kode = m.kodeuser
                   where u.peran = session_user and m.namamenu = p_menu and m.isstatus);
end;
$$;
