-- "Bayar Total": the cashier types only what the parent hands over; the server shares it over
-- the student's open obligations and posts the lines through the desk's own posting functions,
-- under one header, in one statement.

-- The order in which a lump sum pays the types: lower first. Empty takes the default of the
-- type's kind: monthly fees 1, the kitchen 2, installments 3, per-item fees 4.
alter table tmjenispembayaran add column if not exists urutbayar integer;
select func_tambah_aturan('tmjenispembayaran', 'tmjenispembayaran_urutbayar_check',
    'urutbayar is null or urutbayar between 1 and 99');

create or replace function func_urut_bayar(p_urutbayar integer, p_isbulanan boolean,
                                           p_isdapur boolean, p_isangsuran boolean,
                                           p_isperitem boolean)
returns integer
language sql immutable as $$
    select coalesce(p_urutbayar,
                    case when p_isdapur then 2
                         when p_isbulanan then 1
                         when p_isangsuran then 3
                         when p_isperitem then 4
                         else 5 end)
$$;

-- The open obligations of one enrolment, each with what is still owed: a monthly or
-- installment type per month (month 0 for an installment), a per-item type per item, as the
-- posting guard counts them. Voluntary types owe nothing. kunci names the line
-- ("type/month/item") for the cashier's order and amounts. Arrears first: what fell due by
-- p_tgl (months begun, installments and items) comes before months still ahead; within each,
-- the types' order, then the oldest month.
create or replace function func_tagihan_terbuka(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                                p_kodeperiode bigint, p_tgl date)
returns table (kunci text, urut bigint, kodejenispembayaran bigint, jenispembayaran text,
               jenis text, kodebulan bigint, kodeuraianpembayaran bigint, rincian text,
               tagihan double precision, sisa double precision)
language sql stable as $$
    with o as (
        select t.kodejenispembayaran, t.kodebulan,
               case when j.isperitem then t.kodeuraianpembayaran else 0 end as kodeuraian,
               j.isperitem, sum(t.total) as tagihan
        from tspembayaranpersiswa t
        join tmjenispembayaran j on j.kode = t.kodejenispembayaran
        where t.kodeperiode = p_kodeperiode and t.kodesekolah = p_kodesekolah
          and t.kodethnpelajaran = p_kodethnpelajaran and not j.issukarela
          and (j.isbulanan or j.isangsuran or j.isperitem)
        group by 1, 2, 3, 4),
    s as (
        select o.*, o.tagihan - func_sudah_dibayar(p_kodeperiode, o.kodejenispembayaran,
                                                   o.kodebulan, o.kodeuraian, o.isperitem) as sisa
        from o),
    d as (
        select s.*, j.jenispembayaran::text as namajenis,
               case when j.isdapur then 'dapur' when j.isbulanan then 'bulanan'
                    when j.isangsuran then 'angsuran' else 'peritem' end as jenis,
               func_urut_bayar(j.urutbayar, j.isbulanan, j.isdapur, j.isangsuran,
                               j.isperitem) as prioritas,
               b.bulan::text as bulan, func_tahun_bulan(p_kodethnpelajaran, s.kodebulan) as tahun,
               b.idbulan, u.uraianpembayaran::text as uraian
        from s
        join tmjenispembayaran j on j.kode = s.kodejenispembayaran
        left join tmbulan b on b.kode = s.kodebulan and s.kodebulan <> 0
        left join tmuraianpembayaran u on u.kode = s.kodeuraian and s.kodeuraian <> 0
        where s.sisa > 0),
    e as (
        select d.*,
               -- A month is due from its first day; one of a year without a number always is.
               case when d.kodebulan = 0 or d.tahun !~ '^[0-9]{4}$' then true
                    else make_date(d.tahun::int, d.idbulan::int, 1) <= p_tgl end as jatuhtempo
        from d)
    select e.kodejenispembayaran || '/' || e.kodebulan || '/' || e.kodeuraian,
           row_number() over (order by not e.jatuhtempo, e.prioritas, e.kodebulan,
                                       e.kodejenispembayaran, e.kodeuraian),
           e.kodejenispembayaran, e.namajenis, e.jenis, e.kodebulan, e.kodeuraian,
           case when e.kodebulan <> 0
                then 'Bulan ' || e.bulan || case when e.tahun <> '' then ' ' || e.tahun else '' end
                when e.jenis = 'angsuran' then 'Angsuran'
                else coalesce(e.uraian, '-') end,
           e.tagihan, e.sisa
    from e
    order by 2
$$;

-- The proposal for an amount received: the open obligations in order, each with what the
-- amount pays of it (0 once the money is spent) and what stays owed. The cashier may put the
-- lines in another order (p_urutan: their kunci, first to last; lines not named follow in the
-- server's order) and fix the amount of some (p_kunci_tetap, p_besar_tetap); the rest of the
-- money then fills the other lines in order. A fixed amount is shown as typed: the posting
-- refuses one above what is owed.
create or replace function func_usulan_bayar_total(p_kodesekolah bigint,
                                                   p_kodethnpelajaran bigint,
                                                   p_kodeperiode bigint, p_tgl date,
                                                   p_diterima double precision,
                                                   p_urutan text[] default null,
                                                   p_kunci_tetap text[] default null,
                                                   p_besar_tetap double precision[] default null)
returns table (kunci text, urut bigint, kodejenispembayaran bigint, jenispembayaran text,
               jenis text, kodebulan bigint, kodeuraianpembayaran bigint, rincian text,
               sisa double precision, bayar double precision, tetap boolean,
               terutang double precision)
language plpgsql stable as $$
#variable_conflict use_column
declare
    v_tetap double precision;
begin
    perform func_cek_rupiah(p_diterima, 'Uang diterima');
    if p_diterima is null or p_diterima < 0 then
        raise exception 'Uang diterima tidak boleh negatif';
    end if;
    if coalesce(cardinality(p_kunci_tetap), 0) <> coalesce(cardinality(p_besar_tetap), 0) then
        raise exception 'Daftar baris dan besar yang ditetapkan tidak sama panjang';
    end if;
    select coalesce(sum(func_cek_rupiah(b, 'Besar pembayaran')), 0) into v_tetap
    from unnest(p_besar_tetap) b;
    if exists (select from unnest(p_besar_tetap) b where b < 0) then
        raise exception 'Besar pembayaran tidak boleh negatif';
    end if;
    return query
    with t as (
        select o.*, f.besar as besartetap,
               coalesce(array_position(p_urutan, o.kunci), 1000000 + o.urut) as posisi
        from func_tagihan_terbuka(p_kodesekolah, p_kodethnpelajaran, p_kodeperiode, p_tgl) o
        left join unnest(p_kunci_tetap, p_besar_tetap) f (kunci, besar) on f.kunci = o.kunci),
    r as (
        select t.*, row_number() over (order by t.posisi) as baru,
               coalesce(sum(case when t.besartetap is null then t.sisa else 0 end)
                            over (order by t.posisi
                                  rows between unbounded preceding and 1 preceding), 0)
                   as sebelum
        from t)
    select r.kunci, r.baru, r.kodejenispembayaran, r.jenispembayaran, r.jenis, r.kodebulan,
           r.kodeuraianpembayaran, r.rincian, r.sisa, x.bayar, r.besartetap is not null,
           r.sisa - x.bayar
    from r,
         lateral (select coalesce(r.besartetap,
                                  least(r.sisa, greatest(p_diterima - v_tetap - r.sebelum, 0)))
                             as bayar) x
    order by r.baru;
end;
$$;

-- Posts a lump sum: the lines given (type, month, item and amount, in the cashier's order)
-- under one header of the desk's session, each through the desk's posting function of its kind
-- with every guard of that function and of the lines' table; then what is left of the amount
-- received goes where the cashier said: 'kembali' (handed back as change), 'tabungan' (a
-- savings deposit of the student) or 'sukarela' (a voluntary payment of the type p_sukarela,
-- on the same receipt). One statement: a line refused leaves nothing of the others. A line of a
-- voluntary type is refused here: what is left is the only voluntary money of a lump sum.
-- Answers the header and the change handed back.
create or replace function func_bayar_total(p_kodesekolah bigint, p_kodethnpelajaran bigint,
                                            p_kodeperiode bigint, p_tgl date, p_ke bigint,
                                            p_kodeuser bigint, p_sesi text,
                                            p_diterima double precision,
                                            p_jenis bigint[], p_bulan bigint[],
                                            p_uraian bigint[], p_besar double precision[],
                                            p_sisa text, p_sukarela bigint)
returns table (kode bigint, ke bigint, nokwitansi text, kembali double precision)
language plpgsql as $$
#variable_conflict use_column
declare
    v_header record;
    v_jenis tmjenispembayaran%rowtype;
    v_jumlah double precision := 0;
    v_sisa double precision;
    v_tagihan double precision;
    v_kodesiswa bigint;
    v_ketabungan bigint;
    v_tabungan bigint;
    v_n integer := coalesce(cardinality(p_jenis), 0);
    i integer;
begin
    perform func_wajib_hak('AdvToolBar12');
    perform func_cek_rupiah(p_diterima, 'Uang diterima');
    if p_diterima is null or p_diterima <= 0 then
        raise exception 'Uang diterima harus lebih dari 0';
    end if;
    if v_n <> coalesce(cardinality(p_bulan), 0) or v_n <> coalesce(cardinality(p_uraian), 0)
       or v_n <> coalesce(cardinality(p_besar), 0) then
        raise exception 'Baris pembayaran tidak lengkap';
    end if;
    if coalesce(p_sisa, '') not in ('kembali', 'tabungan', 'sukarela') then
        raise exception 'Sisa uang harus kembali, tabungan atau sukarela';
    end if;
    for i in 1 .. v_n loop
        perform func_cek_rupiah(p_besar[i], 'Besar pembayaran');
        v_jumlah := v_jumlah + coalesce(p_besar[i], 0);
    end loop;
    if v_jumlah > p_diterima then
        raise exception 'Jumlah pembayaran % melebihi uang diterima %', func_rupiah(v_jumlah),
            func_rupiah(p_diterima);
    end if;
    v_sisa := p_diterima - v_jumlah;
    if v_n = 0 then
        raise exception 'Tidak ada tagihan yang dibayar';
    end if;

    select h.kode, h.ke, h.nokwitansi into v_header
    from func_ensure_payment_header(p_kodesekolah, p_kodethnpelajaran, p_kodeperiode, p_tgl,
                                    p_ke, p_kodeuser, p_sesi) h;
    for i in 1 .. v_n loop
        select * into v_jenis from tmjenispembayaran j where j.kode = p_jenis[i];
        if not found or p_jenis[i] = 0 then
            raise exception 'Jenis pembayaran % tidak dikenal', p_jenis[i];
        end if;
        if v_jenis.isbulanan then
            if v_jenis.isdapur then
                perform func_input_pembayaran_dapur(p_kodesekolah, p_kodethnpelajaran,
                                                    p_kodeperiode, v_header.kode,
                                                    v_jenis.koderoot, v_jenis.kode, p_bulan[i],
                                                    p_besar[i]);
            else
                perform func_input_pembayaran_bulanan(p_kodesekolah, p_kodethnpelajaran,
                                                      p_kodeperiode, v_header.kode,
                                                      v_jenis.koderoot, v_jenis.kode, p_bulan[i],
                                                      p_besar[i]);
            end if;
        elsif v_jenis.isangsuran or v_jenis.isperitem then
            -- As the windows do: the whole bill after discount in one go is paid in cash.
            select t.tagihan into v_tagihan
            from func_tagihan(p_kodeperiode, v_jenis.kode, 0, p_uraian[i], v_jenis.isperitem) t;
            if v_jenis.isangsuran and p_besar[i] = v_tagihan then
                perform func_input_pembayaran_angsuran_cash(p_kodesekolah, p_kodethnpelajaran,
                    p_kodeperiode, v_header.kode, v_jenis.koderoot, v_jenis.kode, 0, p_besar[i],
                    0);
            elsif v_jenis.isangsuran then
                perform func_input_pembayaran_angsuran(p_kodesekolah, p_kodethnpelajaran,
                    p_kodeperiode, v_header.kode, v_jenis.koderoot, v_jenis.kode, 0, p_besar[i],
                    0);
            elsif p_besar[i] = v_tagihan then
                perform func_input_pembayaran_peritem_cash(p_kodesekolah, p_kodethnpelajaran,
                    p_kodeperiode, v_header.kode, v_jenis.koderoot, v_jenis.kode, 0, p_uraian[i],
                    p_besar[i], 0);
            else
                perform func_input_pembayaran_peritem(p_kodesekolah, p_kodethnpelajaran,
                    p_kodeperiode, v_header.kode, v_jenis.koderoot, v_jenis.kode, 0, p_uraian[i],
                    p_besar[i], 0);
            end if;
        else
            raise exception 'Jenis pembayaran % tidak dibayar dengan Bayar Total',
                v_jenis.jenispembayaran;
        end if;
    end loop;

    if v_sisa > 0 and p_sisa = 'sukarela' then
        select * into v_jenis from tmjenispembayaran j
        where j.kode = p_sukarela and j.issukarela and j.kodesekolah = p_kodesekolah;
        if not found then
            raise exception 'Pilih jenis pembayaran sukarela untuk sisa uang';
        end if;
        perform func_input_pembayaran_sukarela(p_kodesekolah, p_kodethnpelajaran, p_kodeperiode,
                                               v_header.kode, v_jenis.koderoot, v_jenis.kode, 0,
                                               0, v_sisa, 0);
        v_sisa := 0;
    elsif v_sisa > 0 and p_sisa = 'tabungan' then
        select p.kodesiswa into v_kodesiswa from tperiode p where p.kode = p_kodeperiode;
        select coalesce(max(m.ke), 0) + 1 into v_ketabungan
        from tmtabungan m
        where m.kodesekolah = p_kodesekolah and m.kodethnpelajaran = p_kodethnpelajaran
          and m.kodesiswa = v_kodesiswa and m.tgl = p_tgl;
        v_tabungan := func_ensure_savings_header(p_kodesekolah, p_kodethnpelajaran, v_kodesiswa,
                                                 p_tgl, v_ketabungan);
        perform debettabungan(v_tabungan, 0, v_sisa);
        v_sisa := 0;
    end if;
    return query select v_header.kode, v_header.ke, v_header.nokwitansi, v_sisa;
end;
$$;
