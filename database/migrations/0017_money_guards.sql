-- Money that cannot be made wrong: the database refuses every wrong figure itself, whichever
-- window or statement sends it.
--   * amounts are finite whole rupiah within a sane bound;
--   * 0 <= potongan <= besar on every obligation, and no obligation falls below what has been
--     paid against it (nor is deleted while it has payments);
--   * a payment line needs an obligation (voluntary ones excepted) and never takes more than is
--     still owed on it at that moment, checked under the lock on the enrolment;
--   * a payment header belongs to one desk session;
--   * bulk changes of obligations need a positive amount, touch only what was chosen and say
--     first how many rows change;
--   * cash entries need a real account other than cash itself; posting is per school, counted;
--   * promotion goes into a real later year and a real class, and reports who was enrolled
--     there already instead of marking them.

-- Amounts -----------------------------------------------------------------------------------------

-- The largest amount any single figure may hold: far beyond any school's money, far below where
-- sums of millions of lines stop being exact in double precision.
create or replace function func_batas_rupiah()
returns double precision
language sql immutable as $$ select 999999999999::double precision $$;

-- "Rp1.250.000", as the windows show money.
create or replace function func_rupiah(p double precision)
returns text
language sql immutable as $$
    select case when p < 0 then '-' else '' end || 'Rp'
           || replace(to_char(abs(round(p::numeric)), 'FM999,999,999,999,990'), ',', '.')
$$;

-- Refuses an amount that is not a finite whole number of rupiah within the bound (negative ones
-- included: the callers check the sign with their own message). Null passes: the callers say
-- what a missing amount means.
create or replace function func_cek_rupiah(p double precision, p_nama text)
returns double precision
language plpgsql immutable as $$
begin
    if p is null then
        return p;
    end if;
    if p = 'NaN'::double precision or p in ('Infinity'::double precision,
                                             '-Infinity'::double precision) then
        raise exception '% tidak sah: bukan angka rupiah', p_nama
            using errcode = 'P0001';
    end if;
    if abs(p) > func_batas_rupiah() then
        raise exception '% terlalu besar: paling banyak %', p_nama, func_rupiah(func_batas_rupiah())
            using errcode = 'P0001';
    end if;
    if p <> trunc(p) then
        raise exception '% harus rupiah utuh, tanpa pecahan', p_nama
            using errcode = 'P0001';
    end if;
    return p;
end;
$$;

-- Adds a check constraint that new and changed rows must meet, and validates it on the rows
-- already stored when they all meet it; otherwise the old rows are listed in the audit trail's
-- warning and stay as they were (an upgrade never changes paid history on a guess).
create or replace function func_tambah_aturan(p_tabel text, p_nama text, p_aturan text)
returns void
language plpgsql as $$
declare
    v_salah bigint;
begin
    if exists (select 1 from pg_constraint where conname = p_nama) then
        return;
    end if;
    execute format('alter table %I add constraint %I check (%s) not valid', p_tabel, p_nama,
                   p_aturan);
    execute format('select count(*) from %I where not (%s)', p_tabel, p_aturan) into v_salah;
    if v_salah = 0 then
        execute format('alter table %I validate constraint %I', p_tabel, p_nama);
    else
        perform func_input_audit('aturan belum berlaku untuk data lama', p_tabel, null, null,
                                 v_salah, format('%s: %s baris lama tidak memenuhi %s', p_nama,
                                                 v_salah, p_aturan));
        raise warning '% baris lama % tidak memenuhi %', v_salah, p_tabel, p_nama;
    end if;
end;
$$;

-- Obligations -------------------------------------------------------------------------------------

-- Discounts stored outside 0..besar, or with a fraction, are put right before the rule holds:
-- the discount is brought within the bill, whole; the audit trail keeps the old figure.
insert into taudit (aksi, tabel, kodedata, sebelum, sesudah, keterangan)
select 'perbaiki potongan', 'tspembayaranpersiswa', kode, potongan,
       least(greatest(round(potongan), 0), greatest(round(besar), 0)),
       format('besar %s, potongan %s', besar, potongan)
from tspembayaranpersiswa
where potongan < 0 or potongan > besar or potongan <> trunc(potongan)
order by kode;
update tspembayaranpersiswa
set potongan = least(greatest(round(potongan), 0), greatest(round(besar), 0))
where potongan < 0 or potongan > besar or potongan <> trunc(potongan);

-- The figures of one obligation, checked on every write before total is computed.
create or replace function func_trg_total_kewajiban() returns trigger
language plpgsql as $$
begin
    perform func_cek_rupiah(new.besar, 'Besar tagihan');
    perform func_cek_rupiah(new.potongan, 'Potongan');
    if new.besar is null or new.besar < 0 then
        raise exception 'Besar tagihan tidak boleh negatif';
    end if;
    if new.potongan is null or new.potongan < 0 then
        raise exception 'Potongan tidak boleh negatif';
    end if;
    if new.potongan > new.besar then
        raise exception 'Potongan % melebihi besar tagihan %', func_rupiah(new.potongan),
            func_rupiah(new.besar);
    end if;
    new.total := new.besar - new.potongan;
    return new;
end;
$$;

select func_tambah_aturan('tspembayaranpersiswa', 'tspembayaranpersiswa_rupiah_check',
    'besar >= 0 and besar <= 999999999999 and besar = trunc(besar) '
    'and potongan >= 0 and potongan <= besar and potongan = trunc(potongan)');

-- Which lines pay against which obligations: a monthly or installment type's lines count
-- against all its obligations of the enrolment and month, a per-item or voluntary type's
-- against those of its item too (as the remainder views sum them).
create or replace function func_sudah_dibayar(p_kodeperiode bigint, p_kodejenispembayaran bigint,
                                              p_kodebulan bigint, p_kodeuraianpembayaran bigint,
                                              p_peritem boolean, p_kecuali bigint default null)
returns double precision
language sql stable as $$
    select coalesce(sum(d.total), 0)
    from tdtransaksi d
    join tmtransaksi m on m.kode = d.kodemtransaksi
    where m.kodeperiode = p_kodeperiode and d.kodejenispembayaran = p_kodejenispembayaran
      and d.kodebulan = p_kodebulan
      and (not p_peritem or d.kodeuraianpembayaran = p_kodeuraianpembayaran)
      and (p_kecuali is null or d.kode <> p_kecuali)
$$;

create or replace function func_tagihan(p_kodeperiode bigint, p_kodejenispembayaran bigint,
                                        p_kodebulan bigint, p_kodeuraianpembayaran bigint,
                                        p_peritem boolean, out jumlah bigint,
                                        out tagihan double precision)
language sql stable as $$
    select count(*), coalesce(sum(o.total), 0)
    from tspembayaranpersiswa o
    where o.kodeperiode = p_kodeperiode and o.kodejenispembayaran = p_kodejenispembayaran
      and o.kodebulan = p_kodebulan
      and (not p_peritem or o.kodeuraianpembayaran = p_kodeuraianpembayaran)
$$;

-- After an obligation is lowered, moved or deleted: what was paid against its group still fits
-- in what the group owes. Under the enrolment's lock, so a posting at a desk and this change
-- see each other.
create or replace function func_cek_kewajiban_dibayar(p_kodeperiode bigint,
                                                      p_kodejenispembayaran bigint,
                                                      p_kodebulan bigint,
                                                      p_kodeuraianpembayaran bigint,
                                                      p_hapus boolean)
returns void
language plpgsql as $$
declare
    v_peritem boolean;
    v_bayar double precision;
    v_tagihan double precision;
    v_jumlah bigint;
begin
    select j.isperitem or j.issukarela into v_peritem
    from tmjenispembayaran j where j.kode = p_kodejenispembayaran;
    v_peritem := coalesce(v_peritem, false);
    perform 1 from tperiode p where p.kode = p_kodeperiode for no key update;
    v_bayar := func_sudah_dibayar(p_kodeperiode, p_kodejenispembayaran, p_kodebulan,
                                  p_kodeuraianpembayaran, v_peritem);
    if v_bayar = 0 then
        return;
    end if;
    select t.jumlah, t.tagihan into v_jumlah, v_tagihan
    from func_tagihan(p_kodeperiode, p_kodejenispembayaran, p_kodebulan, p_kodeuraianpembayaran,
                      v_peritem) t;
    if p_hapus and v_jumlah = 0 then
        raise exception 'Kewajiban ini sudah dibayar % dan tidak dapat dihapus; batalkan dahulu pembayarannya',
            func_rupiah(v_bayar);
    end if;
    if v_bayar > v_tagihan then
        raise exception 'Tagihan tidak boleh kurang dari yang sudah dibayar: dibayar %, tagihan menjadi %',
            func_rupiah(v_bayar), func_rupiah(v_tagihan);
    end if;
end;
$$;

create or replace function func_trg_jaga_kewajiban() returns trigger
language plpgsql as $$
begin
    if tg_op = 'DELETE' then
        perform func_cek_kewajiban_dibayar(old.kodeperiode, old.kodejenispembayaran,
                                           old.kodebulan, old.kodeuraianpembayaran, true);
        return old;
    end if;
    if (old.kodeperiode, old.kodejenispembayaran, old.kodebulan, old.kodeuraianpembayaran)
       is distinct from
       (new.kodeperiode, new.kodejenispembayaran, new.kodebulan, new.kodeuraianpembayaran) then
        perform func_cek_kewajiban_dibayar(old.kodeperiode, old.kodejenispembayaran,
                                           old.kodebulan, old.kodeuraianpembayaran, true);
    end if;
    perform func_cek_kewajiban_dibayar(new.kodeperiode, new.kodejenispembayaran, new.kodebulan,
                                       new.kodeuraianpembayaran, false);
    return new;
end;
$$;
drop trigger if exists tspembayaranpersiswa_jaga on tspembayaranpersiswa;
create trigger tspembayaranpersiswa_jaga after update on tspembayaranpersiswa
    for each row
    when (new.total < old.total
          or (old.kodeperiode, old.kodejenispembayaran, old.kodebulan, old.kodeuraianpembayaran)
             is distinct from
             (new.kodeperiode, new.kodejenispembayaran, new.kodebulan, new.kodeuraianpembayaran))
    execute function func_trg_jaga_kewajiban();
drop trigger if exists tspembayaranpersiswa_jaga_hapus on tspembayaranpersiswa;
create trigger tspembayaranpersiswa_jaga_hapus after delete on tspembayaranpersiswa
    for each row execute function func_trg_jaga_kewajiban();

-- The class fee table is where obligations come from: the same figures.
create or replace function func_trg_besar_setting() returns trigger
language plpgsql as $$
begin
    perform func_cek_rupiah(new.besar, 'Besar pembayaran');
    if new.besar is null or new.besar < 0 then
        raise exception 'Besar pembayaran tidak boleh negatif';
    end if;
    return new;
end;
$$;
drop trigger if exists tspembayaran_besar on tspembayaran;
create trigger tspembayaran_besar before insert or update of besar on tspembayaran
    for each row execute function func_trg_besar_setting();
select func_tambah_aturan('tspembayaran', 'tspembayaran_rupiah_check',
    'besar >= 0 and besar <= 999999999999 and besar = trunc(besar)');

-- Payment lines -----------------------------------------------------------------------------------

-- Every line written or changed: a finite whole amount above 0. A fee payment line also needs
-- its student and, unless voluntary, an obligation it pays against, of which it never takes
-- more than is still owed at this moment (read under the lock on the enrolment that every
-- posting takes, so two desks cannot both pay one month).
create or replace function func_trg_jaga_pembayaran() returns trigger
language plpgsql as $$
declare
    v_periode bigint;
    v_jenis tmjenispembayaran%rowtype;
    v_peritem boolean;
    v_jumlah bigint;
    v_tagihan double precision;
    v_bayar double precision;
    v_nama text;
begin
    perform func_cek_rupiah(new.total, 'Besar pembayaran');
    if new.total is null or new.total <= 0 then
        raise exception 'Besar pembayaran harus lebih dari 0';
    end if;
    if not new.ispembayaran then
        return new;
    end if;

    select m.kodeperiode into v_periode from tmtransaksi m where m.kode = new.kodemtransaksi;
    if coalesce(v_periode, 0) = 0 then
        raise exception 'Pembayaran siswa harus dicatat pada transaksi seorang siswa';
    end if;
    perform 1 from tperiode p where p.kode = v_periode for no key update;
    select * into v_jenis from tmjenispembayaran j where j.kode = new.kodejenispembayaran;
    if not found or new.kodejenispembayaran = 0 then
        raise exception 'Jenis pembayaran % tidak dikenal', new.kodejenispembayaran;
    end if;
    if v_jenis.issukarela then
        return new;
    end if;

    v_peritem := v_jenis.isperitem;
    v_nama := v_jenis.jenispembayaran
              || coalesce(case when v_jenis.isbulanan
                               then ' bulan ' || (select b.bulan from tmbulan b
                                                  where b.kode = new.kodebulan)
                               when v_peritem
                               then ' - ' || coalesce((select u.uraianpembayaran
                                                       from tmuraianpembayaran u
                                                       where u.kode = new.kodeuraianpembayaran
                                                         and u.kode <> 0), '(tanpa uraian)')
                          end, '');
    select t.jumlah, t.tagihan into v_jumlah, v_tagihan
    from func_tagihan(v_periode, new.kodejenispembayaran, new.kodebulan,
                      new.kodeuraianpembayaran, v_peritem) t;
    if v_jumlah = 0 then
        raise exception 'Siswa ini tidak memiliki tagihan %', v_nama
           ;
    end if;
    v_bayar := func_sudah_dibayar(v_periode, new.kodejenispembayaran, new.kodebulan,
                                  new.kodeuraianpembayaran, v_peritem,
                                  case when tg_op = 'UPDATE' then old.kode end);
    if new.total > v_tagihan - v_bayar then
        if v_tagihan - v_bayar <= 0 then
            raise exception 'Tagihan % sudah lunas', v_nama;
        end if;
        raise exception 'Pembayaran % sebesar % melebihi sisa tagihan %', v_nama,
            func_rupiah(new.total), func_rupiah(v_tagihan - v_bayar);
    end if;
    return new;
end;
$$;
drop trigger if exists tdtransaksi_jaga on tdtransaksi;
create trigger tdtransaksi_jaga
    before insert or update of total, kodejenispembayaran, kodebulan, kodeuraianpembayaran,
                               kodemtransaksi, ispembayaran
    on tdtransaksi
    for each row execute function func_trg_jaga_pembayaran();
select func_tambah_aturan('tdtransaksi', 'tdtransaksi_rupiah_check',
    'total > 0 and total <= 999999999999 and total = trunc(total)');

-- A payment header belongs to one desk session --------------------------------------------------
-- sesi names the desk session that made the header: the desk's own token, or for a caller that
-- sends none its database connection. Only that session adds to the header again; another desk
-- of the same login gets a header (and a receipt) of its own.
alter table tmtransaksi add column if not exists sesi varchar(100);

create or replace function func_sesi_koneksi()
returns text
language sql stable as $$
    select 'koneksi:' || pg_backend_pid() || '@'
           || coalesce((select extract(epoch from a.backend_start)::text
                        from pg_stat_activity a where a.pid = pg_backend_pid()), '')
$$;

create or replace function func_ensure_payment_header(p_kodesekolah bigint,
                                                      p_kodethnpelajaran bigint,
                                                      p_kodeperiode bigint, p_tgl date,
                                                      p_ke bigint, p_kodeuser bigint,
                                                      p_sesi text)
returns table (kode bigint, ke bigint, nokwitansi text)
language plpgsql as $$
#variable_conflict use_column
declare
    v_sesi text := coalesce(nullif(trim(p_sesi), ''), func_sesi_koneksi());
    v_noinduk text;
    v_kode bigint;
    v_user bigint;
    v_punya text;
    v_ke bigint;
    v_nokwitansi text;
begin
    select trim(coalesce(s.noinduk, '')) into v_noinduk
    from tperiode p
    join tsiswa s on s.kode = p.kodesiswa
    where p.kode = p_kodeperiode and p.kode <> 0
    for no key update of p;
    if not found then
        raise exception 'Siswa untuk transaksi tidak ditemukan (periode %)', p_kodeperiode;
    end if;

    select t.kode, t.kodeuser, t.sesi into v_kode, v_user, v_punya
    from tmtransaksi t
    where t.kodesekolah = p_kodesekolah and t.kodethnpelajaran = p_kodethnpelajaran
      and t.kodeperiode = p_kodeperiode and t.tgl = p_tgl and t.ke = p_ke;
    if found and v_user = p_kodeuser and v_punya is not distinct from v_sesi then
        return query select t.kode, t.ke, t.nokwitansi from tmtransaksi t where t.kode = v_kode;
        return;
    end if;

    if found or p_ke is null or p_ke < 1 then
        select coalesce(max(t.ke), 0) + 1 into v_ke
        from tmtransaksi t
        where t.kodesekolah = p_kodesekolah and t.kodethnpelajaran = p_kodethnpelajaran
          and t.kodeperiode = p_kodeperiode and t.tgl = p_tgl;
    else
        v_ke := p_ke;
    end if;
    v_kode := nextval('tmtransaksi_kode_seq');
    v_nokwitansi := '1' || v_noinduk || to_char(p_tgl, 'DDMMYYYY') || '-' || v_ke;
    -- Another student with the same registration number was served under this number.
    if exists (select 1 from tmtransaksi t
               where t.kodesekolah = p_kodesekolah and t.nokwitansi = v_nokwitansi) then
        v_nokwitansi := v_nokwitansi || '/' || v_kode;
    end if;
    insert into tmtransaksi (kode, kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl,
                             nokwitansi, sesi)
    values (v_kode, p_kodesekolah, p_kodethnpelajaran, p_kodeperiode, p_kodeuser, v_ke, p_tgl,
            v_nokwitansi, v_sesi);
    return query select v_kode, v_ke, v_nokwitansi;
end;
$$;

-- Without a desk token the connection is the session.
create or replace function func_ensure_payment_header(p_kodesekolah bigint,
                                                      p_kodethnpelajaran bigint,
                                                      p_kodeperiode bigint, p_tgl date,
                                                      p_ke bigint, p_kodeuser bigint)
returns table (kode bigint, ke bigint, nokwitansi text)
language sql as $$
    select * from func_ensure_payment_header(p_kodesekolah, p_kodethnpelajaran, p_kodeperiode,
                                             p_tgl, p_ke, p_kodeuser, null::text)
$$;

-- Savings -----------------------------------------------------------------------------------------

-- A savings line holds one finite whole amount above 0 on one side; a NaN or an infinity would
-- make every balance check that follows meaningless.
create or replace function func_trg_jaga_tabungan() returns trigger
language plpgsql as $$
begin
    perform func_cek_rupiah(new.debet, 'Besar setoran');
    perform func_cek_rupiah(new.kredit, 'Besar penarikan');
    return new;
end;
$$;
drop trigger if exists tdtabungan_jaga on tdtabungan;
create trigger tdtabungan_jaga before insert or update of debet, kredit on tdtabungan
    for each row execute function func_trg_jaga_tabungan();
select func_tambah_aturan('tdtabungan', 'tdtabungan_rupiah_check',
    'debet <= 999999999999 and debet = trunc(debet) '
    'and kredit <= 999999999999 and kredit = trunc(kredit)');

-- What both savings postings do first: name a wrong amount before anything is looked up, find
-- the header's student and take the lock on him that every posting to his savings takes.
create or replace function func_mulai_tabungan(p_kodemtabungan bigint, p_besar double precision,
                                               p_nama text)
returns bigint
language plpgsql as $$
declare
    v_siswa bigint;
begin
    perform func_cek_rupiah(p_besar, p_nama);
    if p_besar is null or p_besar <= 0 then
        raise exception '% harus lebih dari 0', p_nama;
    end if;
    select kodesiswa into v_siswa from tmtabungan where kode = p_kodemtabungan;
    if not found then
        raise exception 'Transaksi tabungan % tidak ditemukan', p_kodemtabungan;
    end if;
    perform 1 from tsiswa where kode = v_siswa for no key update;
    return v_siswa;
end;
$$;

-- A deposit line on a header. The second argument is kept for the callers' form and unused.
create or replace function debettabungan(p_kodemtabungan bigint, p_kode bigint,
                                         p_besar double precision)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    perform func_mulai_tabungan(p_kodemtabungan, p_besar, 'Besar setoran');
    insert into tdtabungan (kodemtabungan, sandi, ket, debet)
    values (p_kodemtabungan, 'SETOR', 'Setoran Tabungan', p_besar)
    returning kode into v_kode;
    return v_kode;
end;
$$;

create or replace function kredittabungan(p_kodemtabungan bigint, p_kode bigint,
                                          p_besar double precision)
returns bigint
language plpgsql as $$
declare
    v_siswa bigint;
    v_saldo numeric;
    v_kode bigint;
begin
    v_siswa := func_mulai_tabungan(p_kodemtabungan, p_besar, 'Besar penarikan');
    v_saldo := func_saldo_tabungan(v_siswa);
    if p_besar::numeric > v_saldo then
        raise exception 'Saldo tabungan tidak mencukupi: saldo %, penarikan %',
            to_char(v_saldo, 'FM999G999G999G990'), to_char(p_besar, 'FM999G999G999G990')
            using errcode = 'P0001';
    end if;
    insert into tdtabungan (kodemtabungan, sandi, ket, kredit)
    values (p_kodemtabungan, 'TARIK', 'Penarikan Tabungan', p_besar)
    returning kode into v_kode;
    perform func_input_audit('penarikan tabungan', 'tdtabungan', v_kode, v_saldo::double precision,
                             (v_saldo - p_besar::numeric)::double precision);
    return v_kode;
end;
$$;

-- Cash book ---------------------------------------------------------------------------------------

-- A hand entry is booked against cash: its own account must be a real account, and not the cash
-- account itself (that line would book cash against cash and leave the balance sheet out of
-- balance for ever once posted).
create or replace function func_post_buku_kas(p_kodemtransaksi bigint, p_koderoot bigint,
        p_kodejenispembayaran bigint, p_kodeuraianpembayaran bigint, p_total double precision,
        p_ket text, p_ismasuk boolean)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    perform func_cek_rupiah(p_total, 'Besar');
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
    if coalesce(p_koderoot, 0) = 0 then
        raise exception 'Pilih Dahulu Perkiraan';
    end if;
    if not exists (select 1 from tmroot3 r where r.kode = p_koderoot) then
        raise exception 'Perkiraan % tidak dikenal', p_koderoot;
    end if;
    if p_koderoot = func_akun_kas() then
        raise exception 'Perkiraan tidak boleh akun kas itu sendiri'
           ;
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

-- What posting would move into the ledger for one school: the lines not yet posted, up to the
-- newest line key (which the posting then takes as its limit, so what is posted is exactly what
-- the user was shown, whatever another desk enters meanwhile).
create or replace function func_belum_posting(p_kodesekolah bigint)
returns table (jumlah bigint, masuk double precision, keluar double precision, sampai bigint)
language sql stable as $$
    select count(*),
           coalesce(sum(d.total) filter (where d.ismasuk), 0),
           coalesce(sum(d.total) filter (where not d.ismasuk), 0),
           coalesce(max(d.kode), 0)
    from tdtransaksi d
    join tmtransaksi m on m.kode = d.kodemtransaksi
    where not d.ispost and m.kodesekolah = p_kodesekolah
$$;

-- Posts the school's lines not yet posted up to p_sampai; returns how many and their sums.
create or replace function func_posting_buku_kas(p_kodesekolah bigint, p_sampai bigint)
returns table (jumlah bigint, masuk double precision, keluar double precision)
language plpgsql as $$
declare
    v_jumlah bigint;
    v_masuk double precision;
    v_keluar double precision;
begin
    with posted as (
        update tdtransaksi d set ispost = true
        from tmtransaksi m
        where m.kode = d.kodemtransaksi and m.kodesekolah = p_kodesekolah
          and not d.ispost and d.kode <= p_sampai
        returning d.total, d.ismasuk
    )
    select count(*), coalesce(sum(total) filter (where ismasuk), 0),
           coalesce(sum(total) filter (where not ismasuk), 0)
    into v_jumlah, v_masuk, v_keluar
    from posted;
    if v_jumlah > 0 then
        perform func_input_audit('posting buku kas', 'tmsekolah', p_kodesekolah, null,
                                 v_masuk - v_keluar,
                                 format('%s baris, masuk %s, keluar %s', v_jumlah,
                                        func_rupiah(v_masuk), func_rupiah(v_keluar)));
    end if;
    return query select v_jumlah, v_masuk, v_keluar;
end;
$$;

-- Bulk changes of obligations ---------------------------------------------------------------------

-- Sets a new amount on the obligations of one type and item of the school's year, for one class
-- level (and major) or every class, for one month or every month. Only obligations whose amount
-- differs are chosen; of those, ones already (partly) paid change only with p_termasuk_dibayar,
-- and never below what was paid, nor below their discount. With p_jalankan false nothing
-- changes: the counts say what would.
--   dipilih: obligations chosen (their amount differs)
--   dibayar: of them, how many already have payments
--   diubah:  how many were (or would be) changed
create or replace function func_ubah_besar_kewajiban(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodejenispembayaran bigint, p_kodeuraianpembayaran bigint,
        p_kodekelas bigint, p_kodejurusan bigint, p_kodebulan bigint, p_besar double precision,
        p_termasuk_dibayar boolean, p_jalankan boolean)
returns table (dipilih bigint, dibayar bigint, diubah bigint)
language plpgsql as $$
declare
    v_peritem boolean;
    v_dipilih bigint;
    v_dibayar bigint;
    v_diubah bigint;
    v_keys bigint[];
begin
    perform func_cek_rupiah(p_besar, 'Besar');
    if p_besar is null or p_besar <= 0 then
        raise exception 'Besar harus lebih dari 0';
    end if;
    select j.isperitem or j.issukarela into v_peritem
    from tmjenispembayaran j
    where j.kode = p_kodejenispembayaran and j.kode <> 0 and j.kodesekolah = p_kodesekolah;
    if not found then
        raise exception 'Pilih Dahulu Jenis Pembayaran';
    end if;
    if p_kodeuraianpembayaran is null then
        raise exception 'Pilih Dahulu Uraian Pembayaran';
    end if;

    -- The enrolments concerned are locked in key order (as every posting locks its one), so a
    -- desk paying meanwhile and this change see each other, and two changes never deadlock.
    if p_jalankan then
        perform 1 from tperiode p
        where p.kode in (select o.kodeperiode from tspembayaranpersiswa o
                         where o.kodesekolah = p_kodesekolah
                           and o.kodethnpelajaran = p_kodethnpelajaran
                           and o.kodejenispembayaran = p_kodejenispembayaran)
        order by p.kode
        for no key update;
    end if;

    with pilih as (
        select o.kode, o.kodeperiode, o.kodebulan, o.potongan, o.besar
        from tspembayaranpersiswa o
        join tperiode p on p.kode = o.kodeperiode
        join tskelas k on k.kode = p.kodeskelas
        where o.kodesekolah = p_kodesekolah and o.kodethnpelajaran = p_kodethnpelajaran
          and o.kodejenispembayaran = p_kodejenispembayaran
          and o.kodeuraianpembayaran = p_kodeuraianpembayaran
          and (p_kodekelas is null or k.kodekelas = p_kodekelas)
          and (p_kodejurusan is null or k.kodejurusan = p_kodejurusan)
          and (p_kodebulan is null or o.kodebulan = p_kodebulan)
          and o.besar <> p_besar
    ), bayar as (
        -- What was paid per group (enrolment, month, and item for a per-item type), summed
        -- once for all chosen enrolments.
        select m.kodeperiode, d.kodebulan,
               case when v_peritem then d.kodeuraianpembayaran else 0 end as item,
               sum(d.total) as bayar
        from tdtransaksi d
        join tmtransaksi m on m.kode = d.kodemtransaksi
        where m.kodeperiode in (select c.kodeperiode from pilih c)
          and d.kodejenispembayaran = p_kodejenispembayaran
        group by 1, 2, 3
    ), tagih as (
        select o.kodeperiode, o.kodebulan,
               case when v_peritem then o.kodeuraianpembayaran else 0 end as item,
               sum(o.total) as tagihan
        from tspembayaranpersiswa o
        where o.kodeperiode in (select c.kodeperiode from pilih c)
          and o.kodejenispembayaran = p_kodejenispembayaran
        group by 1, 2, 3
    ), nilai as (
        -- lain: what the rest of the obligation's group owes besides this one.
        select c.kode, c.potongan, coalesce(b.bayar, 0) as bayar,
               t.tagihan - (c.besar - c.potongan) as lain
        from pilih c
        join tagih t on t.kodeperiode = c.kodeperiode and t.kodebulan = c.kodebulan
                    and t.item = case when v_peritem then p_kodeuraianpembayaran else 0 end
        left join bayar b on b.kodeperiode = c.kodeperiode and b.kodebulan = c.kodebulan
                         and b.item = t.item
    )
    select count(*), count(*) filter (where bayar > 0),
           array_agg(kode order by kode)
               filter (where (bayar = 0 or p_termasuk_dibayar) and potongan <= p_besar
                             and lain + p_besar - potongan >= bayar)
    into v_dipilih, v_dibayar, v_keys
    from nilai;
    v_diubah := coalesce(cardinality(v_keys), 0);

    if p_jalankan and v_diubah > 0 then
        update tspembayaranpersiswa set besar = p_besar where kode = any (v_keys);
    end if;
    return query select v_dipilih, v_dibayar, v_diubah;
end;
$$;

-- Promotion and graduation ------------------------------------------------------------------------

-- The calendar year an academic year starts in ("2026/2027" gives 2026), null when its name
-- holds none.
create or replace function func_tahun_awal(p_kodethnpelajaran bigint)
returns integer
language sql stable as $$
    select substring(t.thnpelajaran from '[0-9]{4}')::int
    from tmthnpelajaran t where t.kode = p_kodethnpelajaran
$$;

-- Moves the ticked, not yet processed enrolments among p_keys of the school's current year into
-- p_thnbaru: active in class p_kodeskelas (promotion), or as alumni in their own class. The
-- target year must be a real year after the current one, the class a real class of the school.
-- A student already enrolled in the target year is reported and his enrolment left unmarked.
-- Returns one row per enrolment considered: 'dipindah' or 'sudah terdaftar'.
create or replace function func_naik_kelas(p_kodesekolah bigint, p_thnlama bigint,
        p_thnbaru bigint, p_kodeskelas bigint, p_alumni boolean, p_keys bigint[])
returns table (kodeperiode bigint, kodesiswa bigint, hasil text)
language plpgsql as $$
#variable_conflict use_column
declare
    v_lama integer;
    v_baru integer;
begin
    if coalesce(p_thnbaru, 0) = 0
       or not exists (select 1 from tmthnpelajaran t where t.kode = p_thnbaru) then
        raise exception 'Pilih Dahulu Thn Pelajaran';
    end if;
    v_lama := func_tahun_awal(p_thnlama);
    v_baru := func_tahun_awal(p_thnbaru);
    if p_thnbaru = p_thnlama
       or (v_lama is not null and v_baru is not null and v_baru <= v_lama)
       or ((v_lama is null or v_baru is null) and p_thnbaru < p_thnlama) then
        raise exception 'Tahun pelajaran tujuan harus sesudah tahun pelajaran sekarang'
           ;
    end if;
    if not p_alumni
       and (coalesce(p_kodeskelas, 0) = 0
            or not exists (select 1 from tskelas k
                           where k.kode = p_kodeskelas and k.kodesekolah = p_kodesekolah)) then
        raise exception 'Pilih Dahulu Kelas Baru';
    end if;

    return query
    with calon as (
        select p.kode, p.kodesiswa, p.kodeskelas
        from tperiode p
        where p.kode = any (p_keys) and p.isaktif and p.ispilih and not p.ispost
          and p.kodesekolah = p_kodesekolah and p.kodethnpelajaran = p_thnlama
        order by p.kode
        for no key update
    ), baru as (
        insert into tperiode (kode, kodesekolah, kodethnpelajaran, kodesiswa, kodeskelas,
                              isaktif, isalumni)
        select nextval('tperiode_kode_seq'), p_kodesekolah, p_thnbaru, c.kodesiswa,
               case when p_alumni then c.kodeskelas else p_kodeskelas end, not p_alumni,
               p_alumni
        from calon c
        order by c.kode
        on conflict (kodesiswa, kodethnpelajaran, kodesekolah) do nothing
        returning kodesiswa
    ), tandai as (
        update tperiode p set ispost = true
        from calon c
        where p.kode = c.kode and c.kodesiswa in (select b.kodesiswa from baru b)
        returning p.kode
    )
    select c.kode, c.kodesiswa,
           case when c.kode in (select t.kode from tandai t) then 'dipindah'
                else 'sudah terdaftar' end
    from calon c
    order by c.kode;
end;
$$;
