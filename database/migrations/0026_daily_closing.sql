-- A cashier's daily closing: what the desk took from one cashier on one day (receipts, lines by
-- payment type, cancellations, savings in and out), the cash that should be in the drawer, the
-- cash counted and the difference, stored once per cashier and day and written to the trail.

-- Cancelled payment lines, kept with their receipt and its cashier and day: the line itself is
-- gone, and the closing of that day lists it. Written only by the trigger below.
create table tbatalbayar (
    kode                bigint generated always as identity primary key,
    kodedtransaksi      bigint not null,
    kodemtransaksi      bigint not null,
    kodesekolah         bigint not null,
    -- the receipt's cashier and day
    kodeuserkasir       bigint not null,
    tgl                 date not null,
    nokwitansi          text not null,
    kodejenispembayaran bigint not null,
    ket1                text,
    total               double precision not null,
    -- who cancelled it, and when
    waktu               timestamptz not null default clock_timestamp(),
    kodeuser            bigint,
    pengguna            text not null default session_user
);
create index tbatalbayar_kasir_idx on tbatalbayar (kodesekolah, kodeuserkasir, tgl);

create function func_trg_catat_batal() returns trigger
language plpgsql as $$
begin
    insert into tbatalbayar (kodedtransaksi, kodemtransaksi, kodesekolah, kodeuserkasir, tgl,
                             nokwitansi, kodejenispembayaran, ket1, total, kodeuser)
    select old.kode, h.kode, h.kodesekolah, h.kodeuser, h.tgl, h.nokwitansi,
           old.kodejenispembayaran, old.ket1, old.total,
           (select p.kode from func_pengguna_sesi() p where p.jenis is not null)
    from tmtransaksi h where h.kode = old.kodemtransaksi;
    return old;
end;
$$;
create trigger tdtransaksi_catat_batal before delete on tdtransaksi
    for each row when (old.ispembayaran)
    execute function func_trg_catat_batal();

-- A record that stays once written: the trigger's argument says what it is.
create function func_trg_tetap() returns trigger
language plpgsql as $$
begin
    raise exception '% tidak dapat diubah atau dihapus', tg_argv[0];
end;
$$;
create trigger tbatalbayar_tetap before update or delete on tbatalbayar
    for each row execute function func_trg_tetap('Catatan pembatalan');

-- The desk's day of one cashier, as figures ------------------------------------------------

-- The receipts of the day with at least one payment line: how many, the first and the last.
-- Payments are the lines still standing; cancelled ones are counted apart. Savings are the
-- deposits and withdrawals the cashier made on the savings headers of that day (who made them
-- is in the audit trail). What should be in the drawer: payments + deposits - withdrawals.
create function func_kasir_harian(p_kodesekolah bigint, p_kodeuser bigint, p_tgl date)
returns table (jumlahkwitansi bigint, kwitansiawal text, kwitansiakhir text,
               jumlahbaris bigint, totalpembayaran numeric, jumlahbatal bigint,
               totalbatal numeric, setoran numeric, penarikan numeric, seharusnya numeric)
language sql stable as $$
    with kwitansi as (
        select h.kode, h.nokwitansi, sum(d.total)::numeric as total, count(*) as baris
        from tmtransaksi h
        join tdtransaksi d on d.kodemtransaksi = h.kode and d.ispembayaran
        where h.kodesekolah = p_kodesekolah and h.kodeuser = p_kodeuser and h.tgl = p_tgl
          and h.kodeperiode <> 0
        group by h.kode, h.nokwitansi),
    batal as (
        select count(*) as jumlah, coalesce(sum(b.total), 0)::numeric as total
        from tbatalbayar b
        where b.kodesekolah = p_kodesekolah and b.kodeuserkasir = p_kodeuser and b.tgl = p_tgl),
    tabungan as (
        select coalesce(sum(t.debet), 0)::numeric as setoran,
               coalesce(sum(t.kredit), 0)::numeric as penarikan
        from tdtabungan t
        join tmtabungan m on m.kode = t.kodemtabungan
        where m.kodesekolah = p_kodesekolah and m.tgl = p_tgl
          and exists (select from taudit a
                      where a.tabel = 'tdtabungan' and a.kodedata = t.kode
                        and a.aksi in ('setoran tabungan', 'penarikan tabungan')
                        and a.kodeuser = p_kodeuser))
    select (select count(*) from kwitansi),
           (select k.nokwitansi from kwitansi k order by k.kode limit 1),
           (select k.nokwitansi from kwitansi k order by k.kode desc limit 1),
           (select coalesce(sum(k.baris), 0)::bigint from kwitansi k),
           (select coalesce(sum(k.total), 0) from kwitansi k),
           batal.jumlah, batal.total, tabungan.setoran, tabungan.penarikan,
           (select coalesce(sum(k.total), 0) from kwitansi k) + tabungan.setoran
               - tabungan.penarikan
    from batal, tabungan
$$;

-- The payment lines of that day by payment type.
create function func_kasir_harian_jenis(p_kodesekolah bigint, p_kodeuser bigint, p_tgl date)
returns table (kodejenispembayaran bigint, jenispembayaran text, jumlah bigint, total numeric)
language sql stable as $$
    select d.kodejenispembayaran, coalesce(j.jenispembayaran, '-')::text, count(*),
           sum(d.total)::numeric
    from tmtransaksi h
    join tdtransaksi d on d.kodemtransaksi = h.kode and d.ispembayaran
    left join tmjenispembayaran j on j.kode = d.kodejenispembayaran
    where h.kodesekolah = p_kodesekolah and h.kodeuser = p_kodeuser and h.tgl = p_tgl
      and h.kodeperiode <> 0
    group by d.kodejenispembayaran, j.jenispembayaran
    order by d.kodejenispembayaran
$$;

-- The lines cancelled from that day's receipts: which, how much, who cancelled and when.
create function func_kasir_harian_batal(p_kodesekolah bigint, p_kodeuser bigint, p_tgl date)
returns table (nokwitansi text, ket1 text, total numeric, pengguna text, waktu timestamptz)
language sql stable as $$
    select b.nokwitansi, b.ket1, b.total::numeric,
           coalesce(u.nama, case when b.kodeuser = 0 then 'Super User' end, b.pengguna)::text,
           b.waktu
    from tbatalbayar b
    left join tuser u on u.peran = b.pengguna
    where b.kodesekolah = p_kodesekolah and b.kodeuserkasir = p_kodeuser and b.tgl = p_tgl
    order by b.waktu, b.kode
$$;

-- The closing --------------------------------------------------------------------------------
create table ttutupkasir (
    kode            bigint generated always as identity primary key,
    kodesekolah     bigint not null references tmsekolah (kode),
    kodeuser        bigint not null,
    tgl             date not null,
    jumlahkwitansi  bigint not null,
    kwitansiawal    text,
    kwitansiakhir   text,
    jumlahbaris     bigint not null,
    totalpembayaran numeric(18, 0) not null,
    jumlahbatal     bigint not null,
    totalbatal      numeric(18, 0) not null,
    setoran         numeric(18, 0) not null,
    penarikan       numeric(18, 0) not null,
    seharusnya      numeric(18, 0) not null,
    dihitung        numeric(18, 0) not null check (dihitung >= 0),
    selisih         numeric(18, 0) not null check (selisih = dihitung - seharusnya),
    waktu           timestamptz not null default clock_timestamp(),
    pengguna        text not null default session_user,
    unique (kodesekolah, kodeuser, tgl)
);

create trigger ttutupkasir_tetap before update or delete on ttutupkasir
    for each row execute function func_trg_tetap('Tutup kasir yang tersimpan');

-- Closes a cashier's day with the cash counted: the figures are the server's own, taken under a
-- lock on the cashier's day, and the closing is stored once. A second closing of the same
-- cashier and day stores nothing and answers the first. A person closes his own day; a
-- super-user may close any cashier's. Answers the closing's key.
create function func_tutup_kasir(p_kodesekolah bigint, p_kodeuser bigint, p_tgl date,
                                 p_dihitung numeric)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_sesi record;
    v_kode bigint;
    f record;
begin
    perform func_wajib_hak('AdvToolBar54');
    select * into v_sesi from func_pengguna_sesi();
    if not func_hak_admin() and (v_sesi.kode is distinct from p_kodeuser
                                 or v_sesi.kodesekolah is distinct from p_kodesekolah) then
        raise exception 'Hanya kasir itu sendiri yang dapat menutup kasirnya'
            using errcode = '42501';
    end if;
    if p_dihitung is null or p_dihitung < 0 or p_dihitung <> trunc(p_dihitung) then
        raise exception 'Uang dihitung harus rupiah utuh, 0 atau lebih'
            using errcode = 'check_violation';
    end if;
    if p_tgl is null or p_tgl > current_date then
        raise exception 'Hari yang belum tiba tidak dapat ditutup' using errcode = 'check_violation';
    end if;
    perform pg_advisory_xact_lock(hashtext('tutupkasir'),
                                  hashtext(p_kodesekolah || '/' || p_kodeuser || '/' || p_tgl));
    select t.kode into v_kode from ttutupkasir t
    where t.kodesekolah = p_kodesekolah and t.kodeuser = p_kodeuser and t.tgl = p_tgl;
    if found then
        return v_kode;
    end if;
    select * into f from func_kasir_harian(p_kodesekolah, p_kodeuser, p_tgl);
    insert into ttutupkasir (kodesekolah, kodeuser, tgl, jumlahkwitansi, kwitansiawal,
                             kwitansiakhir, jumlahbaris, totalpembayaran, jumlahbatal, totalbatal,
                             setoran, penarikan, seharusnya, dihitung, selisih)
    values (p_kodesekolah, p_kodeuser, p_tgl, f.jumlahkwitansi, f.kwitansiawal, f.kwitansiakhir,
            f.jumlahbaris, f.totalpembayaran, f.jumlahbatal, f.totalbatal, f.setoran,
            f.penarikan, f.seharusnya, p_dihitung, p_dihitung - f.seharusnya)
    returning kode into v_kode;
    perform func_input_audit('tutup kasir', 'ttutupkasir', v_kode, f.seharusnya::double precision,
                             p_dihitung::double precision,
                             'kasir ' || p_kodeuser || ', ' || to_char(p_tgl, 'DD-MM-YYYY'));
    return v_kode;
end;
$$;
