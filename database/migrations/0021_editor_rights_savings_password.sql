-- Version 21: the reference and student tables ask for their window's right, the savings
-- password is checked by the server, and the audit trail records what it still missed.

-- Guard passwords -----------------------------------------------------------------------------
-- A stored hash is libsodium's string form "<setting>$<key>". The window derives the key from
-- what was typed under the setting and sends it; the server compares. The comparison goes
-- through a digest so that how long it takes says nothing about the stored key.
create function func_setelan_hash(p_hash text)
returns text
language sql immutable as $$
    select substring(p_hash from '^(\$argon2id\$[^$]*\$[^$]*\$[^$]*)\$[^$]*$')
$$;

create function func_kunci_cocok(p_hash text, p_kunci text)
returns boolean
language sql immutable as $$
    select coalesce(sha256(convert_to(substring(p_hash from
                                      '^\$argon2id\$[^$]*\$[^$]*\$[^$]*\$([^$]+)$'), 'UTF8'))
                    = sha256(convert_to(p_kunci, 'UTF8')), false)
$$;

-- A student's savings password: the setting to derive the key with (the default's when the
-- student has none of his own) and whether it is still the default.
create function func_sandi_tabungan(p_kodesiswa bigint, out setelan text, out awal boolean)
returns record
language sql stable security definer set search_path = public, pg_temp as $$
    select func_setelan_hash(coalesce(s.pwd, d.nilai)), s.pwd is null or s.pwd = d.nilai
    from tsiswa s
    left join tpengaturan d on d.kunci = 'tabungan_password_awal'
    where s.kode = p_kodesiswa and s.kode <> 0
$$;

-- A withdrawal with the key derived from the password the student typed. The form without a
-- key is left to the owner's tools (database/rights.sql).
create function kredittabungan(p_kodemtabungan bigint, p_kode bigint, p_besar double precision,
                               p_kunci text)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_hash text;
begin
    select coalesce(s.pwd, (select nilai from tpengaturan where kunci = 'tabungan_password_awal'))
    into v_hash
    from tmtabungan m join tsiswa s on s.kode = m.kodesiswa
    where m.kode = p_kodemtabungan;
    if not found then
        raise exception 'Transaksi tabungan % tidak ditemukan', p_kodemtabungan;
    end if;
    if not func_kunci_cocok(v_hash, p_kunci) then
        raise exception 'Password Tidak Sesuai' using errcode = '42501';
    end if;
    return kredittabungan(p_kodemtabungan, p_kode, p_besar);
end;
$$;

-- A new savings password (its hash; the password never reaches the server) is given in the
-- withdrawal window, by whoever may use it. The trigger on tsiswa writes the audit record.
create function func_ganti_sandi_tabungan(p_kodesiswa bigint, p_hash text)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    perform func_wajib_hak('AdvToolBar17');
    if p_hash is null
       or p_hash !~ '^\$argon2id\$v=19\$m=[0-9]+,t=[0-9]+,p=[0-9]+\$[A-Za-z0-9+/]+\$[A-Za-z0-9+/]+$' then
        raise exception 'Password tabungan harus dikirim sebagai hash Argon2id';
    end if;
    update tsiswa set pwd = p_hash where kode = p_kodesiswa and kode <> 0;
end;
$$;

-- The student lists no longer carry the hash (a person's login cannot read tsiswa.pwd).
create or replace view qrdaftarsiswa as
select p.kode,
       p.kodethnpelajaran,
       p.kodesekolah,
       p.kodesiswa,
       p.kodeskelas,
       s.barcode,
       s.noinduk,
       s.nisn,
       s.nama,
       null::varchar(128) as pwd,
       k.kodekelas,
       k.kodejurusan,
       k.kodeguru as kodewali,
       k.skelas,
       sk.sekolah,
       p.isaktif,
       p.ispilih,
       p.ispost,
       p.kodedapur as kodedapurperiode
from tperiode p
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
join tmsekolah sk on sk.kode = p.kodesekolah
where not p.isalumni;

-- Reference and student tables --------------------------------------------------------------
-- A statement on them passes only for a person holding one of the windows that write them
-- (the trigger function of the money tables). A student's savings password is not among the
-- student windows' columns: only func_ganti_sandi_tabungan writes it, with its own right.
do $$
declare
    r record;
begin
    for r in
        select * from (values
            ('tmkelas', array['AdvToolBar5']),
            ('tmjurusan', array['AdvToolBar6']),
            ('tmruang', array['AdvToolBar7']),
            ('tskelas', array['AdvToolBar31']),
            ('tmjenispembayaran', array['AdvToolBar32']),
            ('tmuraianpembayaran', array['AdvToolBar33']),
            ('tmkamar', array['AdvToolBar34']),
            ('tspembayaran', array['AdvToolBar35']),
            ('tmdapur', array['AdvToolBar42']),
            ('tmstatus', array['AdvToolBar48']),
            ('tidentitas', array['AdvToolBar27']),
            ('tmsekolah', array['AdvToolBar50']),
            ('tguru', array['AdvToolBar25', 'AdvToolBar21']),
            -- enrolments: input, import, transfers, kitchens and rooms, promotion
            ('tperiode', array['AdvToolBar9', 'AdvToolBar8', 'AdvToolBar11', 'AdvToolBar43',
                               'AdvToolBar46', 'AdvToolBar52']),
            -- students, on every column but the savings password
            ('tsiswa', array['AdvToolBar9', 'AdvToolBar8', 'AdvToolBar11', 'AdvToolBar43',
                             'AdvToolBar46'])) t(tabel, halaman)
    loop
        execute format(
            'create trigger %I before insert or delete or update%s on %I '
            'for each statement execute function func_trg_wajib_hak(%s)',
            r.tabel || '_wajib_hak',
            case when r.tabel = 'tsiswa' then
                ' of ' || (select string_agg(quote_ident(attname), ', ' order by attnum)
                           from pg_attribute
                           where attrelid = 'tsiswa'::regclass and attnum > 0
                             and not attisdropped and attname <> 'pwd')
            else '' end,
            r.tabel,
            (select string_agg(quote_literal(h), ', ') from unnest(r.halaman) h));
    end loop;
end;
$$;

-- Audit trail -------------------------------------------------------------------------------
-- Savings deposits.
create or replace function debettabungan(p_kodemtabungan bigint, p_kode bigint,
                                         p_besar double precision)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_siswa bigint;
    v_saldo numeric;
    v_kode bigint;
begin
    v_siswa := func_mulai_tabungan(p_kodemtabungan, p_besar, 'Besar setoran');
    v_saldo := func_saldo_tabungan(v_siswa);
    insert into tdtabungan (kodemtabungan, sandi, ket, debet)
    values (p_kodemtabungan, 'SETOR', 'Setoran Tabungan', p_besar)
    returning kode into v_kode;
    perform func_input_audit('setoran tabungan', 'tdtabungan', v_kode, v_saldo::double precision,
                             (v_saldo + p_besar::numeric)::double precision);
    return v_kode;
end;
$$;

-- A payment or cash-book line whose amount or type changes (only the owner's tools can).
create function func_trg_audit_baris_transaksi() returns trigger
language plpgsql as $$
begin
    perform func_input_audit('ubah baris transaksi', 'tdtransaksi', new.kode, old.total,
                             new.total,
                             format('jenis %s menjadi %s', old.kodejenispembayaran,
                                    new.kodejenispembayaran));
    return null;
end;
$$;
create trigger tdtransaksi_audit_ubah after update of total, kodejenispembayaran on tdtransaksi
    for each row
    when (old.total is distinct from new.total
          or old.kodejenispembayaran is distinct from new.kodejenispembayaran)
    execute function func_trg_audit_baris_transaksi();

-- Settings (the guard passwords among them): which one changed, never its value.
create function func_trg_audit_pengaturan() returns trigger
language plpgsql as $$
begin
    if tg_op = 'DELETE' then
        perform func_input_audit('hapus pengaturan', 'tpengaturan', null, null, null, old.kunci);
    elsif tg_op = 'INSERT' or old.nilai is distinct from new.nilai then
        perform func_input_audit(case when new.kunci like '%password%'
                                      then 'password pengaturan diganti'
                                      else 'ubah pengaturan' end,
                                 'tpengaturan', null, null, null, new.kunci);
    end if;
    return null;
end;
$$;
create trigger tpengaturan_audit after insert or update or delete on tpengaturan
    for each row execute function func_trg_audit_pengaturan();

-- Super-users: a new one (scripts/dbinit makes them), its login, a new password, a removal.
create function func_trg_audit_superuser() returns trigger
language plpgsql as $$
begin
    if tg_op = 'INSERT' then
        perform func_input_audit('super user baru', 'tsuperuser', new.kode, null, null, new.usr);
    elsif tg_op = 'DELETE' then
        perform func_input_audit('hapus super user', 'tsuperuser', old.kode, null, null, old.usr);
    elsif old.peran is null and new.peran is not null then
        perform func_input_audit('login super user dibuat', 'tsuperuser', new.kode, null, null,
                                 new.usr);
    elsif old.garam is distinct from new.garam then
        perform func_input_audit('password super user diganti', 'tsuperuser', new.kode, null,
                                 null, new.usr);
    elsif old.usr is distinct from new.usr then
        perform func_input_audit('ubah super user', 'tsuperuser', new.kode, null, null,
                                 format('%s menjadi %s', old.usr, new.usr));
    end if;
    return null;
end;
$$;
create trigger tsuperuser_audit after insert or update or delete on tsuperuser
    for each row execute function func_trg_audit_superuser();
