-- "Kirim Pengingat": a notice of what is owed to the guardian of each student an arrears list
-- shows, over the SMS link. The text comes from a template setting; every notice is logged
-- (student, number, amount, who, when, sent or not), and the list of a day says who was
-- reminded already.

-- The template: {nama}, {kelas}, {jenis}, {rincian} and {total} are the student's name and
-- class, the payment type, what is owed (the months, the installment or the item) and the sum.
insert into tpengaturan (kunci, nilai)
values ('templat_pengingat',
        'Yth. Wali dari {nama} ({kelas}), tagihan {jenis} yang belum dibayar: {rincian}. '
        || 'Total {total}. Mohon segera diselesaikan. Terima kasih.')
on conflict (kunci) do nothing;

-- The settings table is no one's to read; the template is handed out alone.
create or replace function func_templat_pengingat()
returns text
language sql stable security definer set search_path = public, pg_temp as $$
    select nilai from tpengaturan where kunci = 'templat_pengingat'
$$;

-- Every notice of a run, also those not sent. Written only by func_catat_pengingat.
create table if not exists tpengingat (
    kode                bigint generated always as identity primary key,
    kiriman             text not null,
    kodesekolah         bigint not null references tmsekolah (kode),
    kodethnpelajaran    bigint not null references tmthnpelajaran (kode),
    kodeperiode         bigint not null references tperiode (kode),
    kodejenispembayaran bigint not null references tmjenispembayaran (kode),
    nohp                text not null,
    total               numeric(18, 0) not null check (total > 0),
    pesan               text not null,
    status              text not null check (status in ('terkirim', 'gagal', 'tanpa nomor')),
    keterangan          text,
    tgl                 date not null default current_date,
    waktu               timestamptz not null default clock_timestamp(),
    kodeuser            bigint,
    pengguna            text not null default session_user
);
create index if not exists tpengingat_hari_idx on tpengingat (kodeperiode, tgl);
drop trigger if exists tpengingat_tetap on tpengingat;
create trigger tpengingat_tetap before update or delete on tpengingat
    for each row execute function func_trg_tetap('Catatan pengingat');

-- A number an SMS can reach: an Indonesian mobile number, blanks, dots and dashes aside.
create or replace function func_nohp_sah(p_nohp text)
returns boolean
language sql immutable as $$
    select coalesce(regexp_replace(p_nohp, '[[:space:].-]', '', 'g')
                    ~ '^(\+?62|0)8[0-9]{7,12}$', false)
$$;

-- A text as one field of the gateway's message: the gateway reads its fields (the number among
-- them) between "|", and each line of the message is one thing.
create or replace function func_kolom_sms(p text)
returns text
language sql immutable as $$
    select replace(replace(replace(replace(coalesce(p, ''), '|', '/'), E'\r\n', ' '),
                           E'\r', ' '), E'\n', ' ')
$$;

-- Whoever sends reminders from an arrears list holds that list: the monthly, installment or
-- per-item arrears, by the kind of the type.
create or replace function func_wajib_hak_pengingat(p_kodejenispembayaran bigint)
returns void
language plpgsql stable security definer set search_path = public, pg_temp as $$
declare
    v_jenis tmjenispembayaran%rowtype;
begin
    select * into v_jenis from tmjenispembayaran where kode = p_kodejenispembayaran;
    if not found or not (v_jenis.isbulanan or v_jenis.isangsuran or v_jenis.isperitem) then
        raise exception 'Pengingat hanya untuk tunggakan bulanan, angsuran atau per item';
    end if;
    perform func_wajib_hak(case when v_jenis.isbulanan then 'AdvToolBar14'
                                when v_jenis.isangsuran then 'AdvToolBar15'
                                else 'AdvToolBar36' end);
end;
$$;

-- The notices an arrears list asks for, one per student: what he owes of the type (the months
-- of the range, the installment, or the item), the sum, the guardian's number, the text, and
-- whether the number is usable and the family was reminded today already. kirim is the message
-- the SMS link sends, in the gateway's form of the payment notice: "|noinduk| |nama| |nohp|",
-- a line end, the text and a line end. The selection is the
-- list's own: type, item (per item), months (monthly) and class (null: every class).
create or replace function func_daftar_pengingat(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                                 p_kodejenispembayaran bigint,
                                                 p_kodeuraianpembayaran bigint,
                                                 p_dari bigint, p_sampai bigint, p_skelas text)
returns table (kodeperiode bigint, noinduk text, nama text, skelas text, nohp text,
               rincian text, total numeric, pesan text, kirim text, nomorsah boolean,
               sudah boolean)
language plpgsql stable as $$
#variable_conflict use_column
declare
    v_jenis tmjenispembayaran%rowtype;
    v_templat text := coalesce(func_templat_pengingat(), '{nama} {rincian} {total}');
begin
    perform func_wajib_hak_pengingat(p_kodejenispembayaran);
    select * into v_jenis from tmjenispembayaran where kode = p_kodejenispembayaran;
    return query
    with t as (
        select q.kodeperiode, q.noinduk::text as noinduk, q.nama::text as nama,
               q.skelas::text as skelas, q.bulan::text as bulan, q.kodebulan,
               q.tunggakan::numeric as tunggakan
        from qrtunggakanbulanan q
        where v_jenis.isbulanan and q.kodesekolah = p_kodesekolah
          and q.kodethnpelajaran = p_kodethnpelajaran
          and q.kodejenispembayaran = p_kodejenispembayaran and q.tunggakan > 0
          and q.kodebulan between p_dari and p_sampai
          and (p_skelas is null or q.skelas = p_skelas)
        union all
        select q.kodeperiode, q.noinduk, q.nama, q.skelas, null, 0, q.tunggakan::numeric
        from qrtunggakanangsuran q
        where v_jenis.isangsuran and q.kodesekolah = p_kodesekolah
          and q.kodethnpelajaran = p_kodethnpelajaran
          and q.kodejenispembayaran = p_kodejenispembayaran and q.tunggakan > 0
          and (p_skelas is null or q.skelas = p_skelas)
        union all
        select q.kodeperiode, q.noinduk, q.nama, q.skelas, null, 0, q.tunggakan::numeric
        from qrtunggakanperitem q
        where v_jenis.isperitem and q.kodesekolah = p_kodesekolah
          and q.kodethnpelajaran = p_kodethnpelajaran
          and q.kodejenispembayaran = p_kodejenispembayaran
          and q.kodeuraianpembayaran = p_kodeuraianpembayaran and q.tunggakan > 0
          and (p_skelas is null or q.skelas = p_skelas)),
    s as (
        select t.kodeperiode, min(t.noinduk) as noinduk, min(t.nama) as nama,
               min(t.skelas) as skelas,
               case when v_jenis.isbulanan
                    then 'bulan ' || string_agg(t.bulan, ', ' order by t.kodebulan)
                    when v_jenis.isangsuran then 'angsuran'
                    else coalesce((select u.uraianpembayaran::text from tmuraianpembayaran u
                                   where u.kode = p_kodeuraianpembayaran), '-') end as rincian,
               sum(t.tunggakan) as total
        from t group by t.kodeperiode)
    select m.kodeperiode, m.noinduk, m.nama, m.skelas, m.nohp, m.rincian, m.total, m.pesan,
           '|' || func_kolom_sms(m.noinduk) || '| |' || func_kolom_sms(m.nama) || '| |'
               || func_kolom_sms(m.nohp) || E'|\r\n' || func_kolom_sms(m.pesan) || E'\r\n',
           m.nomorsah, m.sudah
    from (
    select s.kodeperiode, s.noinduk, s.nama, s.skelas, coalesce(si.nohpwali, '')::text as nohp,
           s.rincian, s.total,
           replace(replace(replace(replace(replace(v_templat, '{nama}', trim(s.nama)),
                                           '{kelas}', trim(coalesce(s.skelas, ''))),
                                   '{jenis}', v_jenis.jenispembayaran),
                           '{rincian}', s.rincian),
                   '{total}', func_rupiah(s.total::double precision)) as pesan,
           func_nohp_sah(si.nohpwali) as nomorsah,
           exists (select from tpengingat g
                   where g.kodeperiode = s.kodeperiode and g.tgl = current_date
                     and g.status = 'terkirim') as sudah
    from s
    join tperiode p on p.kode = s.kodeperiode
    join tsiswa si on si.kode = p.kodesiswa) m
    order by m.noinduk, m.kodeperiode;
end;
$$;

-- Logs one notice of a run (kiriman names the run) as sent, failed (the link refused it) or
-- not sent for want of a usable number; answers its key. The amount is what the list showed,
-- whole rupiah above 0.
create or replace function func_catat_pengingat(p_kiriman text, p_kodesekolah bigint,
                                                p_kodethnpelajaran bigint, p_kodeperiode bigint,
                                                p_kodejenispembayaran bigint, p_nohp text,
                                                p_total numeric, p_pesan text, p_status text,
                                                p_keterangan text default null)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_kode bigint;
begin
    perform func_wajib_hak_pengingat(p_kodejenispembayaran);
    if p_status is null or p_status not in ('terkirim', 'gagal', 'tanpa nomor') then
        raise exception 'Status pengingat harus terkirim, gagal atau tanpa nomor';
    end if;
    if coalesce(trim(p_kiriman), '') = '' then
        raise exception 'Pengingat tanpa kiriman';
    end if;
    if p_total is null or p_total <= 0 or p_total <> trunc(p_total)
       or p_total > func_batas_rupiah()::numeric then
        raise exception 'Total pengingat harus rupiah utuh lebih dari 0';
    end if;
    if p_status = 'terkirim' and not func_nohp_sah(p_nohp) then
        raise exception 'Nomor % tidak dapat menerima SMS', coalesce(p_nohp, '');
    end if;
    perform 1 from tperiode p
    where p.kode = p_kodeperiode and p.kodesekolah = p_kodesekolah
      and p.kodethnpelajaran = p_kodethnpelajaran;
    if not found then
        raise exception 'Siswa % bukan siswa sekolah dan tahun ini', p_kodeperiode;
    end if;
    insert into tpengingat (kiriman, kodesekolah, kodethnpelajaran, kodeperiode,
                            kodejenispembayaran, nohp, total, pesan, status, keterangan,
                            kodeuser)
    values (p_kiriman, p_kodesekolah, p_kodethnpelajaran, p_kodeperiode, p_kodejenispembayaran,
            coalesce(p_nohp, ''), p_total, coalesce(p_pesan, ''), p_status, p_keterangan,
            (select s.kode from func_pengguna_sesi() s where s.jenis is not null))
    returning kode into v_kode;
    return v_kode;
end;
$$;
