-- Version 19: money changes only through the functions, and only for a person with the right.
--
-- The money tables (obligations, payment and cash-book headers and lines, savings) take no
-- insert, update or delete from a person's login (database/rights.sql); the functions that
-- write them run as the tables' owner (SECURITY DEFINER, search path pinned) and keep every
-- guard of theirs. Whoever calls them, the tables themselves ask for the right: a statement on
-- a money table passes only for a person holding one of the pages that write it (a super-user
-- holds every page; the owner's own tools pass as well).

-- Refuses the statement unless the person holds one of the pages named in the trigger's
-- arguments; the message names the first.
create function func_trg_wajib_hak() returns trigger
language plpgsql as $$
declare
    v_menu text;
begin
    foreach v_menu in array tg_argv loop
        if func_punya_hak(v_menu) then
            return null;
        end if;
    end loop;
    perform func_wajib_hak(tg_argv[0]);
    return null;
end;
$$;

-- Payments at the desk (Transaksi Pembayaran) and the cash book (Buku Kas Masuk, Keluar, and
-- its posting in Buku Kas) write the headers and the lines.
create trigger tmtransaksi_wajib_hak before insert or update or delete on tmtransaksi
    for each statement execute function
    func_trg_wajib_hak('AdvToolBar12', 'AdvToolBar20', 'AdvToolBar22', 'AdvToolBar23');
create trigger tdtransaksi_wajib_hak before insert or update or delete on tdtransaksi
    for each statement execute function
    func_trg_wajib_hak('AdvToolBar12', 'AdvToolBar20', 'AdvToolBar22', 'AdvToolBar23');
-- Obligations: made by the class and per-student settings, the student entry and import and
-- the promotion; a discount is given at the desk.
create trigger tspembayaranpersiswa_wajib_hak before insert or update or delete
    on tspembayaranpersiswa for each statement execute function
    func_trg_wajib_hak('AdvToolBar35', 'AdvToolBar12', 'AdvToolBar31', 'AdvToolBar41',
                       'AdvToolBar8', 'AdvToolBar9', 'AdvToolBar52');
-- Savings: deposits (Debet Tabungan) and withdrawals (Kredit Tabungan).
create trigger tmtabungan_wajib_hak before insert or update or delete on tmtabungan
    for each statement execute function func_trg_wajib_hak('AdvToolBar16', 'AdvToolBar17');
create trigger tdtabungan_wajib_hak before insert or update or delete on tdtabungan
    for each statement execute function func_trg_wajib_hak('AdvToolBar16', 'AdvToolBar17');

-- What the windows wrote into these tables themselves goes through functions now.

-- An obligation's fee and discount as typed in the grid (the guards on the table check them).
create function func_ubah_kewajiban(p_kode bigint, p_besar double precision,
                                    p_potongan double precision)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    update tspembayaranpersiswa
    set besar = p_besar, potongan = p_potongan, total = p_besar - p_potongan
    where kode = p_kode;
    if not found then
        raise exception 'Data pembayaran siswa % tidak ditemukan', p_kode;
    end if;
end;
$$;

create function func_hapus_kewajiban(p_kode bigint)
returns void
language plpgsql security definer set search_path = public, pg_temp as $$
begin
    delete from tspembayaranpersiswa where kode = p_kode;
end;
$$;

-- A cash-book entry's header: no student, no receipt number; the person is the session's.
create function func_buat_header_kas(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                     p_tgl date, p_kodeuser bigint)
returns bigint
language plpgsql security definer set search_path = public, pg_temp as $$
declare
    v_kode bigint;
begin
    insert into tmtransaksi (kodesekolah, kodethnpelajaran, kodeperiode, kodeuser, ke, tgl)
    values (p_kodesekolah, p_kodethnpelajaran, 0,
            coalesce((select p.kode from func_pengguna_sesi() p where p.jenis is not null),
                     p_kodeuser),
            0, p_tgl)
    returning kode into v_kode;
    return v_kode;
end;
$$;

-- The functions that write money run as the tables' owner.
do $$
declare
    r record;
begin
    for r in
        select p.oid::regprocedure as fn
        from pg_proc p join pg_namespace n on n.oid = p.pronamespace
        where n.nspname = 'public' and p.prokind = 'f' and not p.prosecdef
          and p.prorettype <> 'trigger'::regtype
          and p.proname in ('debettabungan', 'kredittabungan', 'func_mulai_tabungan',
                            'func_batal_pembayaran', 'func_buat_kewajiban',
                            'func_tambah_kewajiban', 'func_ubah_besar_kewajiban',
                            'func_ensure_payment_header', 'func_ensure_savings_header',
                            'func_hapus_buku_kas', 'func_post_buku_kas',
                            'func_post_pembayaran_bagian', 'func_post_pembayaran_bulanan',
                            'func_posting_buku_kas', 'func_input_buku_kas_masuk',
                            'func_input_buku_kas_keluar', 'func_input_pembayaran_bulanan',
                            'func_input_pembayaran_dapur', 'func_input_pembayaran_angsuran',
                            'func_input_pembayaran_angsuran_cash',
                            'func_input_pembayaran_peritem',
                            'func_input_pembayaran_peritem_cash',
                            'func_input_pembayaran_sukarela', 'func_naik_kelas',
                            'func_inputsiswa_from_import')
    loop
        execute format('alter function %s security definer set search_path = public, pg_temp',
                       r.fn);
    end loop;
end;
$$;
