-- The cash book: receipts and disbursements entered by hand, removing an entry not yet posted,
-- and the books (cash book, journal, ledger, balance sheet) over every transaction line.
--
-- Double entry. Each line of tdtransaksi is booked twice: on the cash account (a setting) and
-- on the line's own account, on opposite sides. A receipt (ismasuk), fee payments included, is
-- a debit of cash and a credit of its account; a disbursement is a debit of its account and a
-- credit of cash. A fee payment's account is its payment type's; a hand entry's account is the
-- one chosen in its dialog.
--
-- Posting (ispost) moves a line into the ledger and the balance sheet, and freezes it: a posted
-- line can no longer be changed, cancelled or removed. The cash book and the journal show every
-- line, posted or not.

-- The cash account, seeded from the chart of accounts: its account named "Kas", else the first
-- debit account of the first level.
insert into tpengaturan (kunci, nilai)
select 'akun_kas',
       coalesce((select min(kode) from tmroot3 where upper(trim(root3)) = 'KAS' and kode <> 0),
                (select min(r3.kode) from tmroot3 r3
                 join tmroot2 r2 on r2.kode = r3.koderoot2
                 where r3.kode <> 0 and r3.saldonormal = 'D'
                   and r2.koderoot1 = (select min(kode) from tmroot1 where kode <> 0)),
                0)::text
on conflict (kunci) do nothing;

create or replace function func_akun_kas()
returns bigint
language sql stable as $$
    select coalesce((select nilai::bigint from tpengaturan where kunci = 'akun_kas'), 0)
$$;

-- The journal of one account reads the hand entries booked to it.
create index if not exists tdtransaksi_koderoot_idx on tdtransaksi (koderoot)
    where not ispembayaran;

-- Hand entries ------------------------------------------------------------------------------------

-- One line under a cash-book header (no student, Ke 0) that has none yet.
create or replace function func_post_buku_kas(p_kodemtransaksi bigint, p_koderoot bigint,
        p_kodejenispembayaran bigint, p_kodeuraianpembayaran bigint, p_total double precision,
        p_ket text, p_ismasuk boolean)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    perform 1 from tmtransaksi m
    where m.kode = p_kodemtransaksi and m.kodeperiode = 0 and m.ke = 0
    for update;
    if not found then
        raise exception 'Transaksi % bukan transaksi buku kas', p_kodemtransaksi;
    end if;
    if exists (select 1 from tdtransaksi d where d.kodemtransaksi = p_kodemtransaksi) then
        raise exception 'Transaksi % sudah dibukukan', p_kodemtransaksi;
    end if;
    if p_total is null or p_total <= 0 then
        raise exception 'Besar harus lebih dari 0';
    end if;
    if p_ket is null or trim(p_ket) = '' then
        raise exception 'Keterangan harus diisi';
    end if;
    if not exists (select 1 from tmroot3 r where r.kode = p_koderoot) then
        raise exception 'Perkiraan % tidak dikenal', p_koderoot;
    end if;
    v_kode := nextval('tdtransaksi_kode_seq');
    insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, kodebulan,
                             kodeuraianpembayaran, koderoot, angsuranke, total, besar, potongan,
                             ket1, ketsms, ket3, ispembayaran, ismasuk, ispost)
    values (v_kode, p_kodemtransaksi, coalesce(p_kodejenispembayaran, 0), 0,
            coalesce(p_kodeuraianpembayaran, 0), p_koderoot, 0, p_total, p_total, 0, p_ket,
            left(p_ket, 200), p_ket, false, p_ismasuk, false);
    return v_kode;
end;
$$;

create or replace function func_input_buku_kas_masuk(p_kodemtransaksi bigint,
        p_koderoot bigint, p_total double precision, p_ket text)
returns bigint
language sql as $$
    select func_post_buku_kas(p_kodemtransaksi, p_koderoot, 0, 0, p_total, p_ket, true)
$$;

create or replace function func_input_buku_kas_keluar(p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodeuraianpembayaran bigint,
        p_total double precision, p_ket text)
returns bigint
language sql as $$
    select func_post_buku_kas(p_kodemtransaksi, p_koderoot, p_kodejenispembayaran,
                              p_kodeuraianpembayaran, p_total, p_ket, false)
$$;

-- Removes a hand entry (its line, and its header once empty). Fee payments are cancelled at the
-- desk; a posted line stays (refused by the trigger below, which also audits the removal).
create or replace function func_hapus_buku_kas(p_kodedtransaksi bigint)
returns void
language plpgsql as $$
declare
    v_header bigint;
    v_pembayaran boolean;
begin
    select d.kodemtransaksi, d.ispembayaran into v_header, v_pembayaran
    from tdtransaksi d where d.kode = p_kodedtransaksi for update;
    if not found then
        raise exception 'Data buku kas % tidak ditemukan', p_kodedtransaksi;
    end if;
    if v_pembayaran then
        raise exception 'Pembayaran siswa hanya dapat dibatalkan dari Transaksi Pembayaran';
    end if;
    delete from tdtransaksi where kode = p_kodedtransaksi;
    delete from tmtransaksi m
    where m.kode = v_header and m.kodeperiode = 0
      and not exists (select 1 from tdtransaksi d where d.kodemtransaksi = m.kode);
end;
$$;

-- Every hand entry written or removed is in the audit trail, whichever path did it.
create or replace function func_trg_audit_buku_kas() returns trigger
language plpgsql as $$
begin
    if tg_op = 'INSERT' then
        perform func_input_audit(case when new.ismasuk then 'buku kas masuk'
                                      else 'buku kas keluar' end,
                                 'tdtransaksi', new.kode, 0, new.total, new.ket3);
        return new;
    end if;
    if old.ispost then
        raise exception 'Transaksi sudah diposting ke buku kas, tidak dapat dihapus';
    end if;
    perform func_input_audit('hapus buku kas', 'tdtransaksi', old.kode, old.total, 0, old.ket3);
    return old;
end;
$$;
drop trigger if exists tdtransaksi_audit_buku_kas on tdtransaksi;
create trigger tdtransaksi_audit_buku_kas after insert on tdtransaksi
    for each row when (not new.ispembayaran)
    execute function func_trg_audit_buku_kas();
drop trigger if exists tdtransaksi_hapus_buku_kas on tdtransaksi;
create trigger tdtransaksi_hapus_buku_kas before delete on tdtransaksi
    for each row when (not old.ispembayaran)
    execute function func_trg_audit_buku_kas();

-- A posted line is part of the ledger: it is never changed again, nor unposted.
create or replace function func_trg_tdtransaksi_posted() returns trigger
language plpgsql as $$
begin
    raise exception 'Transaksi sudah diposting ke buku kas, tidak dapat diubah';
end;
$$;
drop trigger if exists tdtransaksi_posted on tdtransaksi;
create trigger tdtransaksi_posted before update on tdtransaksi
    for each row when (old.ispost)
    execute function func_trg_tdtransaksi_posted();

-- The books ---------------------------------------------------------------------------------------

-- The account a line is booked to besides cash.
create or replace function func_akun_baris(p_ispembayaran boolean, p_koderoot bigint,
                                           p_jenis_koderoot bigint)
returns bigint
language sql immutable as $$
    select case when p_ispembayaran then p_jenis_koderoot else p_koderoot end
$$;

-- The cash book: one row per line, money in as debet, money out as kredit; root3 names the
-- line's own account. A fee payment's text names the student.
create or replace view qrbukukas as
select d.kode,
       m.kodesekolah,
       s.sekolah,
       m.kodethnpelajaran,
       r.root3,
       d.kode as kodedtransaksi,
       m.tgl,
       coalesce(d.ket3, d.ket1, '')
           || case when m.kodeperiode <> 0 then coalesce(' - ' || sw.nama, '') else '' end
           as ket3,
       case when d.ismasuk then 0 else d.total end as kredit,
       case when d.ismasuk then d.total else 0 end as debet,
       d.ispembayaran,
       d.ismasuk,
       d.ispost,
       d.kodemtransaksi,
       r.kode as koderoot3,
       r.norek
from tdtransaksi d
join tmtransaksi m on m.kode = d.kodemtransaksi
join tmsekolah s on s.kode = m.kodesekolah
join tmjenispembayaran j on j.kode = d.kodejenispembayaran
join tmroot3 r on r.kode = func_akun_baris(d.ispembayaran, d.koderoot, j.koderoot)
left join tperiode p on p.kode = m.kodeperiode
left join tsiswa sw on sw.kode = p.kodesiswa;

-- Both sides of every line: the cash side and the line's own account. pembukuan names the
-- booking: the payment type of a fee payment, "Kas Masuk" or "Kas Keluar" of a hand entry.
create or replace view qrbukusisi as
select d.kode as kodedtransaksi, d.kodemtransaksi, func_akun_kas() as koderoot3,
       case when d.ismasuk then d.total else 0 end as debet,
       case when d.ismasuk then 0 else d.total end as kredit,
       d.ispembayaran, d.ismasuk, d.ispost, d.kodejenispembayaran, d.ket3, d.ket1
from tdtransaksi d
union all
select d.kode, d.kodemtransaksi, j.koderoot,
       case when d.ismasuk then 0 else d.total end,
       case when d.ismasuk then d.total else 0 end,
       d.ispembayaran, d.ismasuk, d.ispost, d.kodejenispembayaran, d.ket3, d.ket1
from tdtransaksi d
join tmjenispembayaran j on j.kode = d.kodejenispembayaran
where d.ispembayaran
union all
select d.kode, d.kodemtransaksi, d.koderoot,
       case when d.ismasuk then 0 else d.total end,
       case when d.ismasuk then d.total else 0 end,
       d.ispembayaran, d.ismasuk, d.ispost, d.kodejenispembayaran, d.ket3, d.ket1
from tdtransaksi d
where not d.ispembayaran;

create or replace view qrbukujurnal as
select b.kodedtransaksi as kode,
       m.kodesekolah,
       s.sekolah,
       m.kodethnpelajaran,
       b.koderoot3,
       a.root3,
       a.norek,
       m.tgl,
       coalesce(b.ket3, b.ket1, '')
           || case when m.kodeperiode <> 0 then coalesce(' - ' || sw.nama, '') else '' end
           as ket3,
       b.kredit,
       b.debet,
       b.ispembayaran,
       b.ismasuk,
       b.ispost,
       b.kodedtransaksi,
       b.kodemtransaksi
from qrbukusisi b
join tmtransaksi m on m.kode = b.kodemtransaksi
join tmsekolah s on s.kode = m.kodesekolah
join qrrootakuntansi a on a.kode = b.koderoot3
left join tperiode p on p.kode = m.kodeperiode
left join tsiswa sw on sw.kode = p.kodesiswa;

-- The ledger: posted amounts per account, booking, school and year. The lines are summed per
-- kind first, so the year's lines are read once.
create or replace view qrbukubesar as
with t as (
    select d.ispembayaran, d.ismasuk, d.kodejenispembayaran, d.koderoot,
           m.kodethnpelajaran, m.kodesekolah, sum(d.total) as total
    from tdtransaksi d
    join tmtransaksi m on m.kode = d.kodemtransaksi
    where d.ispost
    group by 1, 2, 3, 4, 5, 6
), k as (
    select t.*, j.jenispembayaran as namajenis,
           func_akun_baris(t.ispembayaran, t.koderoot, j.koderoot) as akun
    from t join tmjenispembayaran j on j.kode = t.kodejenispembayaran
), s as (
    select func_akun_kas() as akun, k.kodethnpelajaran, k.kodesekolah, k.ispembayaran,
           k.ismasuk, k.namajenis,
           case when k.ismasuk then k.total else 0 end as debet,
           case when k.ismasuk then 0 else k.total end as kredit
    from k
    union all
    select k.akun, k.kodethnpelajaran, k.kodesekolah, k.ispembayaran, k.ismasuk, k.namajenis,
           case when k.ismasuk then 0 else k.total end,
           case when k.ismasuk then k.total else 0 end
    from k
)
select a.kode,
       a.root1,
       a.root2,
       a.norek,
       a.root3,
       s.kodethnpelajaran,
       s.kodesekolah,
       sum(s.debet) as debet,
       sum(s.kredit) as kredit,
       (case when s.ispembayaran then s.namajenis::text
             when s.ismasuk then 'Kas Masuk'
             else 'Kas Keluar' end) as jenispembayaran
from s
join qrrootakuntansi a on a.kode = s.akun
group by a.kode, a.root1, a.root2, a.norek, a.root3, s.kodethnpelajaran, s.kodesekolah,
         10;

-- The balance sheet: every account with the balance of its posted amounts on the side it falls.
create or replace view qrneraca as
with t as (
    select d.ispembayaran, d.ismasuk, d.kodejenispembayaran, d.koderoot,
           sum(d.total) as total
    from tdtransaksi d
    where d.ispost
    group by 1, 2, 3, 4
), s as (
    select func_akun_kas() as akun,
           sum(case when t.ismasuk then t.total else -t.total end) as saldo
    from t
    union all
    select func_akun_baris(t.ispembayaran, t.koderoot, j.koderoot),
           sum(case when t.ismasuk then -t.total else t.total end)
    from t join tmjenispembayaran j on j.kode = t.kodejenispembayaran
    group by 1
), n as (
    select s.akun, sum(s.saldo) as saldo from s group by s.akun
)
select a.kode,
       a.root1,
       a.root2,
       a.norek,
       a.root3,
       greatest(coalesce(n.saldo, 0), 0)::double precision as debet,
       greatest(-coalesce(n.saldo, 0), 0)::double precision as kredit
from qrrootakuntansi a
left join n on n.akun = a.kode;
