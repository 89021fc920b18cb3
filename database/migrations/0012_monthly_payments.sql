-- Monthly payments at the desk: each line keeps what it paid against (the obligation's besar
-- and potongan at that moment, the kitchen of a kitchen fee), the monthly posting functions in
-- their eight- and nine-argument forms, cancelling one line by its key, the audit of every
-- posting and cancellation, and the password that guards a cancellation as a setting.

alter table tdtransaksi add column if not exists besar double precision not null default 0;
alter table tdtransaksi add column if not exists potongan double precision not null default 0;
alter table tdtransaksi add column if not exists kodedapur bigint not null default 0
    references tmdapur (kode);

-- The remainder of a student's month reads the lines of one enrolment, type and month.
create index if not exists tmtransaksi_periode_idx on tmtransaksi (kodeperiode);
create index if not exists tdtransaksi_jenis_bulan_idx
    on tdtransaksi (kodejenispembayaran, kodebulan, kodemtransaksi);

-- The password asked before a line is cancelled is "kerupe574" (its hash, exactly as typed).
insert into tpengaturan (kunci, nilai)
values ('batal_password', '$argon2id$v=19$m=65536,t=2,p=1$fM1092Qdfecvd+9MfJDiVw$OvN4pmxLMXcwIJwpGRIPsNenJ8ak8X2GYHLPqMDwnhg')
on conflict (kunci) do nothing;

-- Every payment line written or removed is in the audit trail, whichever path wrote it.
create or replace function func_trg_audit_pembayaran() returns trigger
language plpgsql as $$
declare
    v_nokwitansi text;
begin
    if tg_op = 'INSERT' then
        select nokwitansi into v_nokwitansi from tmtransaksi where kode = new.kodemtransaksi;
        perform func_input_audit('pembayaran', 'tdtransaksi', new.kode, 0, new.total,
                                 coalesce(new.ket1, '') || ' (kwitansi '
                                 || coalesce(v_nokwitansi, '') || ')');
        return new;
    end if;
    if old.ispost then
        raise exception 'Transaksi sudah diposting ke buku kas, tidak dapat dibatalkan';
    end if;
    select nokwitansi into v_nokwitansi from tmtransaksi where kode = old.kodemtransaksi;
    perform func_input_audit('batal pembayaran', 'tdtransaksi', old.kode, old.total, 0,
                             coalesce(old.ket1, '') || ' (kwitansi '
                             || coalesce(v_nokwitansi, '') || ')');
    return old;
end;
$$;
drop trigger if exists tdtransaksi_audit_pembayaran on tdtransaksi;
create trigger tdtransaksi_audit_pembayaran after insert on tdtransaksi
    for each row when (new.ispembayaran)
    execute function func_trg_audit_pembayaran();
drop trigger if exists tdtransaksi_audit_batal on tdtransaksi;
create trigger tdtransaksi_audit_batal before delete on tdtransaksi
    for each row when (old.ispembayaran)
    execute function func_trg_audit_pembayaran();

-- The calendar year of a month of an academic year named "2026/2027": July to December fall
-- in the first year, January to June in the second. Empty when the name holds no year.
create or replace function func_tahun_bulan(p_kodethnpelajaran bigint, p_kodebulan bigint)
returns text
language sql stable as $$
    select coalesce((substring(t.thnpelajaran from '[0-9]{4}')::int
                     + case when b.idbulan between 1 and 6 then 1 else 0 end)::text, '')
    from tmthnpelajaran t, tmbulan b
    where t.kode = p_kodethnpelajaran and b.kode = p_kodebulan
$$;

-- One monthly line under a header. Under a lock on the enrolment, so two desks paying for one
-- student post one after the other and each sees the other's lines. p_kode null takes the
-- line's key from its sequence.
create or replace function func_post_pembayaran_bulanan(p_kode bigint, p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_total double precision, p_dapur boolean)
returns bigint
language plpgsql as $$
declare
    v_jenis tmjenispembayaran%rowtype;
    v_bulan text;
    v_tahun text;
    v_besar double precision;
    v_potongan double precision;
    v_kodedapur bigint := 0;
    v_dapur text;
    v_kode bigint;
    v_ket text;
begin
    perform 1 from tperiode p where p.kode = p_kodeperiode and p.kode <> 0 for no key update;
    if not found then
        raise exception 'Siswa untuk pembayaran tidak ditemukan (periode %)', p_kodeperiode;
    end if;
    perform 1 from tmtransaksi m
    where m.kode = p_kodemtransaksi and m.kodeperiode = p_kodeperiode
      and m.kodesekolah = p_kodesekolah and m.kodethnpelajaran = p_kodethnpelajaran;
    if not found then
        raise exception 'Transaksi % bukan milik siswa ini', p_kodemtransaksi;
    end if;
    select * into v_jenis from tmjenispembayaran j where j.kode = p_kodejenispembayaran;
    if not found or not v_jenis.isbulanan then
        raise exception 'Jenis pembayaran % bukan pembayaran bulanan', p_kodejenispembayaran;
    end if;
    if p_dapur and not v_jenis.isdapur then
        raise exception 'Jenis pembayaran % bukan pembayaran dapur', p_kodejenispembayaran;
    end if;
    select b.bulan into v_bulan from tmbulan b where b.kode = p_kodebulan and b.kode <> 0;
    if not found then
        raise exception 'Bulan % tidak dikenal', p_kodebulan;
    end if;
    if p_total is null or p_total <= 0 then
        raise exception 'Besar pembayaran harus lebih dari 0';
    end if;

    select coalesce(sum(o.besar), 0), coalesce(sum(o.potongan), 0) into v_besar, v_potongan
    from tspembayaranpersiswa o
    where o.kodeperiode = p_kodeperiode and o.kodejenispembayaran = p_kodejenispembayaran
      and o.kodebulan = p_kodebulan;

    v_tahun := func_tahun_bulan(p_kodethnpelajaran, p_kodebulan);
    v_ket := v_jenis.jenispembayaran || ' Bulan ' || v_bulan
             || case when v_tahun <> '' then ' ' || v_tahun else '' end;
    if v_jenis.isdapur then
        select p.kodedapur, d.dapur into v_kodedapur, v_dapur
        from tperiode p left join tmdapur d on d.kode = p.kodedapur
        where p.kode = p_kodeperiode;
        if v_kodedapur <> 0 then
            v_ket := v_ket || ' (' || v_dapur || ')';
        end if;
    end if;

    v_kode := coalesce(p_kode, nextval('tdtransaksi_kode_seq'));
    insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, kodebulan,
                             kodeuraianpembayaran, koderoot, angsuranke, total, besar, potongan,
                             kodedapur, ket1, ketsms, ket3, ispembayaran, ismasuk, ispost)
    values (v_kode, p_kodemtransaksi, p_kodejenispembayaran, p_kodebulan, 0, p_koderoot, 0,
            p_total, v_besar, v_potongan, v_kodedapur, v_ket,
            left(v_jenis.jenispembayaran || ' ' || v_bulan, 200), 'Pembayaran ' || v_ket,
            true, true, false);
    return v_kode;
end;
$$;

create or replace function func_input_pembayaran_bulanan(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_total double precision)
returns bigint
language sql as $$
    select func_post_pembayaran_bulanan(null, p_kodesekolah, p_kodethnpelajaran, p_kodeperiode,
                                        p_kodemtransaksi, p_koderoot, p_kodejenispembayaran,
                                        p_kodebulan, p_total, false)
$$;

create or replace function func_input_pembayaran_bulanan(p_kode bigint, p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_total double precision)
returns bigint
language sql as $$
    select func_post_pembayaran_bulanan(p_kode, p_kodesekolah, p_kodethnpelajaran,
                                        p_kodeperiode, p_kodemtransaksi, p_koderoot,
                                        p_kodejenispembayaran, p_kodebulan, p_total, false)
$$;

create or replace function func_input_pembayaran_dapur(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_total double precision)
returns bigint
language sql as $$
    select func_post_pembayaran_bulanan(null, p_kodesekolah, p_kodethnpelajaran, p_kodeperiode,
                                        p_kodemtransaksi, p_koderoot, p_kodejenispembayaran,
                                        p_kodebulan, p_total, true)
$$;

create or replace function func_input_pembayaran_dapur(p_kode bigint, p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_total double precision)
returns bigint
language sql as $$
    select func_post_pembayaran_bulanan(p_kode, p_kodesekolah, p_kodethnpelajaran,
                                        p_kodeperiode, p_kodemtransaksi, p_koderoot,
                                        p_kodejenispembayaran, p_kodebulan, p_total, true)
$$;

-- Cancels the one line the cashier selected, by its own key. A line posted to the cash book is
-- refused (by the delete trigger above), and the cancellation is audited there.
create or replace function func_batal_pembayaran(p_kode bigint)
returns void
language plpgsql as $$
begin
    perform 1 from tdtransaksi d where d.kode = p_kode and d.ispembayaran for update;
    if not found then
        raise exception 'Baris pembayaran % tidak ditemukan', p_kode;
    end if;
    delete from tdtransaksi where kode = p_kode;
end;
$$;
