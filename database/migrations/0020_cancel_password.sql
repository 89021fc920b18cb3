-- Version 20: the cancel password is checked by the server.
--
-- Its stored hash ("<setting>$<key>", Argon2id) is no longer readable by a person's login:
-- the window asks for the setting, derives the key from what was typed and sends the key;
-- the server compares it with the stored one. A payment line is cancelled with that key, or
-- without it only by the very connection that posted it (a month unticked in the window
-- that just ticked it) and by the owner's own tools.

alter table tdtransaksi add column if not exists koneksi varchar(100);

create function func_trg_koneksi_baris() returns trigger
language plpgsql as $$
begin
    new.koneksi := func_sesi_koneksi();
    return new;
end;
$$;
create trigger tdtransaksi_koneksi before insert on tdtransaksi
    for each row execute function func_trg_koneksi_baris();

-- The setting a guard password's key is derived with (never the key itself).
create function func_setelan_sandi(p_kunci text)
returns text
language sql stable security definer set search_path = public, pg_temp as $$
    select substring(nilai from '^(\$argon2id\$[^$]*\$[^$]*\$[^$]*)\$[^$]*$')
    from tpengaturan
    where kunci = p_kunci and p_kunci in ('batal_password', 'tabungan_password_awal')
$$;

-- Whether the key derived from what was typed is the stored one.
create function func_cek_sandi(p_kunci text, p_kunci_turunan text)
returns boolean
language sql stable security definer set search_path = public, pg_temp as $$
    select coalesce((select substring(nilai from '^\$argon2id\$[^$]*\$[^$]*\$[^$]*\$([^$]*)$')
                            = p_kunci_turunan
                     from tpengaturan
                     where kunci = p_kunci
                       and p_kunci in ('batal_password', 'tabungan_password_awal')), false)
$$;

-- The default savings password for students without one of their own (the savings window
-- still checks it itself).
create function func_sandi_tabungan_awal()
returns text
language sql stable security definer set search_path = public, pg_temp as $$
    select nilai from tpengaturan where kunci = 'tabungan_password_awal'
$$;

-- Removes a payment line (the owner's helper of the two cancels below).
create function func_hapus_baris_pembayaran(p_kode bigint, p_sendiri boolean)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_koneksi text;
begin
    select d.koneksi into v_koneksi
    from tdtransaksi d where d.kode = p_kode and d.ispembayaran for update;
    if not found then
        raise exception 'Baris pembayaran % tidak ditemukan', p_kode;
    end if;
    if p_sendiri and v_koneksi is distinct from func_sesi_koneksi()
       and not pg_has_role(session_user, 'lumbara_owner', 'USAGE') then
        raise exception 'Password batal harus diisi untuk membatalkan pembayaran ini'
            using errcode = '42501';
    end if;
    delete from tdtransaksi where kode = p_kode;
end;
$$;

create or replace function func_batal_pembayaran(p_kode bigint)
returns void
language sql security definer set search_path = public, pg_temp as $$
    select func_hapus_baris_pembayaran(p_kode, true)
$$;

create function func_batal_pembayaran(p_kode bigint, p_kunci_batal text)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    if not func_cek_sandi('batal_password', p_kunci_batal) then
        raise exception 'Password batal salah' using errcode = '42501';
    end if;
    perform func_hapus_baris_pembayaran(p_kode, false);
end;
$$;

-- The cash account the books post to is a setting every person's functions read.
alter function func_akun_kas() security definer;
-- ... and so is the default savings password a new student starts with.
alter function func_trg_tsiswa_password_awal() security definer;
