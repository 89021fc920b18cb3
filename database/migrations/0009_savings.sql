-- Student savings: a header per student, year, date and number of the day, its lines (deposits
-- and withdrawals), the two posting functions, and the views the savings windows read.
-- Savings passwords are Argon2id hashes of the password exactly as typed (the client hashes
-- and verifies); the default that every new student starts with is a setting.

-- Settings of the installation that all workstations share.
create table if not exists tpengaturan (
    kunci varchar(100) primary key,
    nilai text not null
);
-- The default savings password is "123" (its hash; change it with the hash of another).
insert into tpengaturan (kunci, nilai)
values ('tabungan_password_awal', '$argon2id$v=19$m=65536,t=2,p=1$vGBOlACgCm76ObXYxs3cbA$pm/qIR3+01BmRsZBpWde6DhX+mJCzcJR/wYE5hupNnY')
on conflict (kunci) do nothing;

-- A student without a savings password starts with the default.
create or replace function func_trg_tsiswa_password_awal() returns trigger
language plpgsql as $$
begin
    if new.pwd is null and new.kode <> 0 then
        new.pwd := (select nilai from tpengaturan where kunci = 'tabungan_password_awal');
    end if;
    return new;
end;
$$;
create trigger tsiswa_password_awal before insert on tsiswa
    for each row execute function func_trg_tsiswa_password_awal();
-- Students saved before this version keep an empty password, which stands for the default (the
-- withdrawal window verifies against the default's hash), so the upgrade changes no row.

-- A changed savings password is recorded, never the password itself.
create or replace function func_trg_tsiswa_password_audit() returns trigger
language plpgsql as $$
begin
    perform func_input_audit('password tabungan diganti', 'tsiswa', new.kode, null, null,
                             coalesce(new.noinduk, '') || ' ' || coalesce(new.nama, ''));
    return new;
end;
$$;
create trigger tsiswa_password_audit after update of pwd on tsiswa
    for each row when (old.pwd is distinct from new.pwd)
    execute function func_trg_tsiswa_password_audit();

create sequence if not exists tmtabungan_kode_seq;
create table if not exists tmtabungan (
    kode             bigint primary key default nextval('tmtabungan_kode_seq'),
    kodesekolah      bigint not null references tmsekolah (kode),
    kodethnpelajaran bigint not null references tmthnpelajaran (kode),
    kodesiswa        bigint not null references tsiswa (kode),
    ke               bigint not null check (ke >= 1),
    tgl              date not null
);
alter sequence tmtabungan_kode_seq owned by tmtabungan.kode;
create unique index if not exists tmtabungan_hari_key
    on tmtabungan (kodesekolah, kodethnpelajaran, kodesiswa, tgl, ke);
create index if not exists tmtabungan_siswa_idx on tmtabungan (kodesiswa);

-- sandi: SETOR for a deposit, TARIK for a withdrawal.
create sequence if not exists tdtabungan_kode_seq;
create table if not exists tdtabungan (
    kode          bigint primary key default nextval('tdtabungan_kode_seq'),
    kodemtabungan bigint not null references tmtabungan (kode),
    sandi         varchar(10) not null,
    ket           text,
    debet         double precision not null default 0 check (debet >= 0),
    kredit        double precision not null default 0 check (kredit >= 0),
    waktu         timestamptz not null default clock_timestamp(),
    check ((debet > 0) <> (kredit > 0))
);
alter sequence tdtabungan_kode_seq owned by tdtabungan.kode;
create index if not exists tdtabungan_header_idx on tdtabungan (kodemtabungan);

-- The header of a student's savings transaction on a day, found or created under a lock on the
-- student, so two desks saving for him at once share one header.
create or replace function func_ensure_savings_header(p_kodesekolah bigint,
                                                      p_kodethnpelajaran bigint,
                                                      p_kodesiswa bigint, p_tgl date,
                                                      p_ke bigint)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    perform 1 from tsiswa where kode = p_kodesiswa and kode <> 0 for no key update;
    if not found then
        raise exception 'Siswa untuk tabungan tidak ditemukan (%)', p_kodesiswa;
    end if;
    select kode into v_kode from tmtabungan
    where kodesekolah = p_kodesekolah and kodethnpelajaran = p_kodethnpelajaran
      and kodesiswa = p_kodesiswa and tgl = p_tgl and ke = p_ke;
    if not found then
        insert into tmtabungan (kodesekolah, kodethnpelajaran, kodesiswa, ke, tgl)
        values (p_kodesekolah, p_kodethnpelajaran, p_kodesiswa, p_ke, p_tgl)
        returning kode into v_kode;
    end if;
    return v_kode;
end;
$$;

-- A student's balance over all years, in exact arithmetic.
create or replace function func_saldo_tabungan(p_kodesiswa bigint)
returns numeric
language sql stable as $$
    select coalesce(sum(d.debet::numeric - d.kredit::numeric), 0)
    from tdtabungan d
    join tmtabungan m on m.kode = d.kodemtabungan
    where m.kodesiswa = p_kodesiswa;
$$;

-- A deposit line on a header. The second argument is kept for the callers' form and unused.
-- Returns the line's key.
create or replace function debettabungan(p_kodemtabungan bigint, p_kode bigint,
                                         p_besar double precision)
returns bigint
language plpgsql as $$
declare
    v_siswa bigint;
    v_kode bigint;
begin
    if p_besar is null or p_besar <= 0 then
        raise exception 'Besar setoran harus lebih dari 0';
    end if;
    select kodesiswa into v_siswa from tmtabungan where kode = p_kodemtabungan;
    if not found then
        raise exception 'Transaksi tabungan % tidak ditemukan', p_kodemtabungan;
    end if;
    perform 1 from tsiswa where kode = v_siswa for no key update;
    insert into tdtabungan (kodemtabungan, sandi, ket, debet)
    values (p_kodemtabungan, 'SETOR', 'Setoran Tabungan', p_besar)
    returning kode into v_kode;
    return v_kode;
end;
$$;

-- A withdrawal line: refused when it exceeds the balance at this moment, read under the lock on
-- the student that every posting to his savings takes, so two desks cannot overdraw him.
create or replace function kredittabungan(p_kodemtabungan bigint, p_kode bigint,
                                          p_besar double precision)
returns bigint
language plpgsql as $$
declare
    v_siswa bigint;
    v_saldo numeric;
    v_kode bigint;
begin
    if p_besar is null or p_besar <= 0 then
        raise exception 'Besar penarikan harus lebih dari 0';
    end if;
    select kodesiswa into v_siswa from tmtabungan where kode = p_kodemtabungan;
    if not found then
        raise exception 'Transaksi tabungan % tidak ditemukan', p_kodemtabungan;
    end if;
    perform 1 from tsiswa where kode = v_siswa for no key update;
    v_saldo := func_saldo_tabungan(v_siswa);
    if p_besar::numeric > v_saldo then
        raise exception 'Saldo tabungan tidak mencukupi: saldo %, penarikan %',
            to_char(v_saldo, 'FM999G999G999G990'), to_char(p_besar, 'FM999G999G999G990')
            using errcode = 'P0001', hint = 'saldo_kurang';
    end if;
    insert into tdtabungan (kodemtabungan, sandi, ket, kredit)
    values (p_kodemtabungan, 'TARIK', 'Penarikan Tabungan', p_besar)
    returning kode into v_kode;
    perform func_input_audit('penarikan tabungan', 'tdtabungan', v_kode, v_saldo::double precision,
                             (v_saldo - p_besar::numeric)::double precision);
    return v_kode;
end;
$$;

create or replace view qrdebettabungan as
select d.kode, m.kodesekolah, m.kodethnpelajaran, m.kodesiswa, m.ke, m.tgl, d.kodemtabungan,
       d.sandi, d.ket, d.debet
from tdtabungan d
join tmtabungan m on m.kode = d.kodemtabungan
where d.debet > 0;

create or replace view qrkredittabungan as
select d.kode, m.kodesekolah, m.kodethnpelajaran, m.kodesiswa, m.ke, m.tgl, d.kodemtabungan,
       d.sandi, d.ket, d.kredit
from tdtabungan d
join tmtabungan m on m.kode = d.kodemtabungan
where d.kredit > 0;

create or replace view qrsaldotabungan as
select m.kodesiswa, sum(d.debet::numeric - d.kredit::numeric)::double precision as saldo
from tdtabungan d
join tmtabungan m on m.kode = d.kodemtabungan
group by m.kodesiswa;

-- Every line with its student and the class of his enrolment in the header's year.
create or replace view qrrekaptabungan as
select d.kode, m.kodesekolah, m.kodethnpelajaran, m.kodesiswa, m.ke, m.tgl, d.kodemtabungan,
       s.noinduk, s.nama, coalesce(k.skelas, '-') as skelas, sk.sekolah, d.sandi, d.ket, d.debet,
       d.kredit
from tdtabungan d
join tmtabungan m on m.kode = d.kodemtabungan
join tsiswa s on s.kode = m.kodesiswa
join tmsekolah sk on sk.kode = m.kodesekolah
left join lateral (
    select q.skelas from tperiode p join qrkelas q on q.kode = p.kodeskelas
    where p.kodesiswa = m.kodesiswa and p.kodethnpelajaran = m.kodethnpelajaran
      and p.kodesekolah = m.kodesekolah and not p.isalumni
    order by p.kode limit 1
) k on true;

-- Net savings per school and year of the movements; a school's total balance is the sum of its
-- rows.
create or replace view qrsaldotabungantotal as
select sum(d.debet::numeric - d.kredit::numeric)::double precision as saldo, m.kodethnpelajaran,
       m.kodesekolah
from tdtabungan d
join tmtabungan m on m.kode = d.kodemtabungan
group by m.kodesekolah, m.kodethnpelajaran;

-- Students holding a balance, with their school.
create or replace view qrdaftarsaldo as
select s.kode as kodesiswa, s.kodesekolah, s.noinduk, s.nama, t.saldo
from qrsaldotabungan t
join tsiswa s on s.kode = t.kodesiswa
where t.saldo > 0;
