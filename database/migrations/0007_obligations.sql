-- Version 7: obligations written by the database in one transaction per student, and the
-- changes of obligations in the audit trail.

-- Generating one enrolment's obligations ---------------------------------------------------------
-- Under a lock on the enrolment, and only when it has no obligation yet (checked again after
-- the lock, so two workstations running at once never write a student's rows twice): one row
-- per month (every month but 0, in month order) of each monthly setting of the student's class
-- level and major, then one row with month 0 of each other setting, settings in key order.
-- Returns the rows written, or -1 when the enrolment had obligations already.
create or replace function func_buat_kewajiban(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                               p_kodeperiode bigint)
returns integer
language plpgsql as $$
declare
    v_kelas bigint;
    v_jurusan bigint;
    v_rows integer;
    v_total double precision;
begin
    select k.kodekelas, k.kodejurusan into v_kelas, v_jurusan
    from tperiode p
    join tskelas k on k.kode = p.kodeskelas
    where p.kode = p_kodeperiode and p.kodesekolah = p_kodesekolah
      and p.kodethnpelajaran = p_kodethnpelajaran
    for no key update of p;
    if not found then
        raise exception 'Siswa tidak ditemukan (periode %)', p_kodeperiode;
    end if;

    if exists (select 1 from tspembayaranpersiswa t
               where t.kodeperiode = p_kodeperiode and t.kodesekolah = p_kodesekolah
                 and t.kodethnpelajaran = p_kodethnpelajaran) then
        return -1;
    end if;

    insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan,
                                      kodejenispembayaran, kodeuraianpembayaran, besar, potongan,
                                      total)
    select p_kodesekolah, p_kodethnpelajaran, p_kodeperiode, r.kodebulan, r.kodejenispembayaran,
           r.kodeuraianpembayaran, r.besar, 0, r.besar
    from (select 0 as urut, s.kode as setting, b.kode as kodebulan, s.kodejenispembayaran,
                 s.kodeuraianpembayaran, s.besar
          from tspembayaran s
          join tmjenispembayaran j on j.kode = s.kodejenispembayaran
          cross join tmbulan b
          where s.kodesekolah = p_kodesekolah and s.kodethnpelajaran = p_kodethnpelajaran
            and s.kodekelas = v_kelas and s.kodejurusan = v_jurusan
            and j.kode <> 0 and j.isbulanan and b.kode <> 0
          union all
          select 1, s.kode, 0, s.kodejenispembayaran, s.kodeuraianpembayaran, s.besar
          from tspembayaran s
          join tmjenispembayaran j on j.kode = s.kodejenispembayaran
          where s.kodesekolah = p_kodesekolah and s.kodethnpelajaran = p_kodethnpelajaran
            and s.kodekelas = v_kelas and s.kodejurusan = v_jurusan
            and j.kode <> 0 and not j.isbulanan) r
    order by r.urut, r.setting, r.kodebulan;
    get diagnostics v_rows = row_count;

    if v_rows > 0 then
        select sum(t.total) into v_total from tspembayaranpersiswa t
        where t.kodeperiode = p_kodeperiode and t.kodesekolah = p_kodesekolah
          and t.kodethnpelajaran = p_kodethnpelajaran;
        perform func_input_audit('buat kewajiban', 'tperiode', p_kodeperiode, 0, v_total,
                                 format('%s baris, sekolah %s, tahun %s', v_rows, p_kodesekolah,
                                        p_kodethnpelajaran));
    end if;
    return v_rows;
end;
$$;

-- Adding one payment type and item to an enrolment -------------------------------------------------
-- Refused (0 rows) when the enrolment has that type and item already; otherwise twelve rows for
-- a monthly type, one with month 0 for any other, each keyed from the table's sequence moved past
-- the largest key first. Returns the rows written.
create or replace function func_tambah_kewajiban(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                                 p_kodeperiode bigint,
                                                 p_kodejenispembayaran bigint,
                                                 p_kodeuraianpembayaran bigint,
                                                 p_besar double precision)
returns integer
language plpgsql as $$
declare
    v_bulanan boolean;
    v_rows integer;
begin
    perform 1 from tperiode p where p.kode = p_kodeperiode for no key update;
    if not found then
        raise exception 'Siswa tidak ditemukan (periode %)', p_kodeperiode;
    end if;
    select j.isbulanan into v_bulanan from tmjenispembayaran j where j.kode = p_kodejenispembayaran;
    if not found then
        raise exception 'Jenis pembayaran % tidak ditemukan', p_kodejenispembayaran;
    end if;
    if exists (select 1 from tspembayaranpersiswa t
               where t.kodeperiode = p_kodeperiode
                 and t.kodejenispembayaran = p_kodejenispembayaran
                 and t.kodeuraianpembayaran = p_kodeuraianpembayaran) then
        return 0;
    end if;

    perform func_sync_kode_seq('tspembayaranpersiswa');
    insert into tspembayaranpersiswa (kodesekolah, kodethnpelajaran, kodeperiode, kodebulan,
                                      kodejenispembayaran, kodeuraianpembayaran, besar, potongan,
                                      total)
    select p_kodesekolah, p_kodethnpelajaran, p_kodeperiode, b.kode, p_kodejenispembayaran,
           p_kodeuraianpembayaran, p_besar, 0, p_besar
    from tmbulan b
    where (v_bulanan and b.kode <> 0) or (not v_bulanan and b.kode = 0)
    order by b.kode;
    get diagnostics v_rows = row_count;

    perform func_input_audit('tambah kewajiban', 'tperiode', p_kodeperiode, 0, p_besar * v_rows,
                             format('%s baris, jenis %s, item %s', v_rows, p_kodejenispembayaran,
                                    p_kodeuraianpembayaran));
    return v_rows;
end;
$$;

-- Deleted obligations and changed amounts go to the audit trail -----------------------------------
-- Statement triggers over the changed rows, so a bulk refresh of a whole class is one pass.
create or replace function func_trg_audit_hapus_kewajiban() returns trigger
language plpgsql as $$
begin
    perform func_input_audit('hapus kewajiban', 'tspembayaranpersiswa', o.kode, o.total, null,
                             format('periode %s, jenis %s, item %s, bulan %s, besar %s, potongan %s',
                                    o.kodeperiode, o.kodejenispembayaran,
                                    o.kodeuraianpembayaran, o.kodebulan, o.besar, o.potongan))
    from lama o
    order by o.kode;
    return null;
end;
$$;
drop trigger if exists tspembayaranpersiswa_audit_hapus on tspembayaranpersiswa;
create trigger tspembayaranpersiswa_audit_hapus after delete on tspembayaranpersiswa
    referencing old table as lama
    for each statement execute function func_trg_audit_hapus_kewajiban();

create or replace function func_trg_audit_besar_kewajiban() returns trigger
language plpgsql as $$
begin
    perform func_input_audit('ubah besar kewajiban', 'tspembayaranpersiswa', n.kode, o.besar,
                             n.besar,
                             format('periode %s, jenis %s, item %s, bulan %s, total %s menjadi %s',
                                    n.kodeperiode, n.kodejenispembayaran,
                                    n.kodeuraianpembayaran, n.kodebulan, o.total, n.total))
    from lama o
    join baru n on n.kode = o.kode
    where o.besar is distinct from n.besar
    order by n.kode;
    return null;
end;
$$;
drop trigger if exists tspembayaranpersiswa_audit_besar on tspembayaranpersiswa;
create trigger tspembayaranpersiswa_audit_besar after update on tspembayaranpersiswa
    referencing old table as lama new table as baru
    for each statement execute function func_trg_audit_besar_kewajiban();

