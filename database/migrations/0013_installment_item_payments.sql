-- Installment, per-item and voluntary payments at the desk. Each line keeps what it paid
-- against (the obligation's besar and potongan at that moment) and its number: the n-th payment
-- of the type (installments) or of the type and item (per-item and voluntary), counted under the
-- lock on the enrolment, so two desks paying for one student at once get numbers 1 and 2.

-- The numbers of a student's part payments are counted from the lines of his enrolment.
create index if not exists tdtransaksi_jenis_uraian_idx
    on tdtransaksi (kodejenispembayaran, kodeuraianpembayaran, kodemtransaksi);

-- One installment, per-item or voluntary line under a header. p_jenis is 'angsuran', 'peritem'
-- or 'sukarela'; p_lunas marks a payment of the whole bill in one go. The number the caller read
-- (p_ke) is only what it saw: the one stored is counted here, under the lock.
create or replace function func_post_pembayaran_bagian(p_jenis text, p_lunas boolean,
        p_kodesekolah bigint, p_kodethnpelajaran bigint, p_kodeperiode bigint,
        p_kodemtransaksi bigint, p_koderoot bigint, p_kodejenispembayaran bigint,
        p_kodebulan bigint, p_kodeuraianpembayaran bigint, p_total double precision,
        p_ke bigint)
returns bigint
language plpgsql as $$
declare
    v_jenis tmjenispembayaran%rowtype;
    v_sah boolean;
    v_uraian text := '';
    v_peritem boolean := p_jenis <> 'angsuran';
    v_item bigint := case when p_jenis = 'angsuran' then 0 else p_kodeuraianpembayaran end;
    v_besar double precision;
    v_potongan double precision;
    v_count bigint;
    v_max bigint;
    v_ke bigint;
    v_nama text;
    v_ket text;
    v_sms text;
    v_kode bigint;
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
    v_sah := found and coalesce(case p_jenis
                                    when 'angsuran' then v_jenis.isangsuran
                                    when 'peritem' then v_jenis.isperitem
                                    when 'sukarela' then v_jenis.issukarela
                                end, false);
    if not v_sah then
        raise exception 'Jenis pembayaran % bukan pembayaran %', p_kodejenispembayaran,
            case p_jenis when 'peritem' then 'per item' else p_jenis end;
    end if;
    if v_peritem then
        select u.uraianpembayaran into v_uraian
        from tmuraianpembayaran u where u.kode = v_item;
        if not found then
            raise exception 'Uraian pembayaran % tidak dikenal', v_item;
        end if;
    end if;
    if p_total is null or p_total <= 0 then
        raise exception 'Besar pembayaran harus lebih dari 0';
    end if;

    select coalesce(sum(o.besar), 0), coalesce(sum(o.potongan), 0) into v_besar, v_potongan
    from tspembayaranpersiswa o
    where o.kodeperiode = p_kodeperiode and o.kodejenispembayaran = p_kodejenispembayaran
      and o.kodebulan = p_kodebulan
      and (not v_peritem or o.kodeuraianpembayaran = v_item);

    -- The next number after every line of the kind still there; after a cancellation the
    -- highest number left counts too, so no two lines of the student carry the same number.
    select count(*), coalesce(max(d.angsuranke), 0) into v_count, v_max
    from tdtransaksi d
    join tmtransaksi m on m.kode = d.kodemtransaksi
    where m.kodeperiode = p_kodeperiode and m.kodesekolah = p_kodesekolah
      and m.kodethnpelajaran = p_kodethnpelajaran and d.ispembayaran
      and d.kodejenispembayaran = p_kodejenispembayaran
      and (not v_peritem or d.kodeuraianpembayaran = v_item);
    v_ke := greatest(v_count, v_max) + 1;

    v_nama := v_jenis.jenispembayaran
              || case when v_item <> 0 then ' - ' || v_uraian else '' end;
    if p_jenis = 'angsuran' then
        v_ket := case when p_lunas then v_nama || ' Lunas (Pembayaran Ke-' || v_ke || ')'
                      else v_nama || ' Angsuran Ke-' || v_ke end;
        v_sms := v_jenis.jenispembayaran
                 || case when p_lunas then ' Lunas' else ' Ang-' || v_ke end;
    elsif p_jenis = 'peritem' then
        v_ket := v_nama || case when p_lunas then ' (Lunas, Pembayaran Ke-' || v_ke || ')'
                                else ' (Sebagian Ke-' || v_ke || ')' end;
        v_sms := case when v_item <> 0 then v_uraian else v_jenis.jenispembayaran end
                 || case when p_lunas then ' Lunas' else ' Ke-' || v_ke end;
    else
        v_ket := v_nama || ' (Ke-' || v_ke || ')';
        v_sms := case when v_item <> 0 then v_uraian else v_jenis.jenispembayaran end
                 || ' Ke-' || v_ke;
    end if;

    v_kode := nextval('tdtransaksi_kode_seq');
    insert into tdtransaksi (kode, kodemtransaksi, kodejenispembayaran, kodebulan,
                             kodeuraianpembayaran, koderoot, angsuranke, total, besar, potongan,
                             ket1, ketsms, ket3, ispembayaran, ismasuk, ispost)
    values (v_kode, p_kodemtransaksi, p_kodejenispembayaran, p_kodebulan, v_item, p_koderoot,
            v_ke, p_total, v_besar, v_potongan, v_ket, left(v_sms, 200), 'Pembayaran ' || v_ket,
            true, true, false);
    return v_kode;
end;
$$;

create or replace function func_input_pembayaran_angsuran(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_total double precision, p_angsuranke bigint)
returns bigint
language sql as $$
    select func_post_pembayaran_bagian('angsuran', false, p_kodesekolah, p_kodethnpelajaran,
                                       p_kodeperiode, p_kodemtransaksi, p_koderoot,
                                       p_kodejenispembayaran, p_kodebulan, 0, p_total,
                                       p_angsuranke)
$$;

create or replace function func_input_pembayaran_angsuran_cash(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_total double precision, p_angsuranke bigint)
returns bigint
language sql as $$
    select func_post_pembayaran_bagian('angsuran', true, p_kodesekolah, p_kodethnpelajaran,
                                       p_kodeperiode, p_kodemtransaksi, p_koderoot,
                                       p_kodejenispembayaran, p_kodebulan, 0, p_total,
                                       p_angsuranke)
$$;

create or replace function func_input_pembayaran_peritem(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_kodeuraianpembayaran bigint, p_total double precision, p_angsuranke bigint)
returns bigint
language sql as $$
    select func_post_pembayaran_bagian('peritem', false, p_kodesekolah, p_kodethnpelajaran,
                                       p_kodeperiode, p_kodemtransaksi, p_koderoot,
                                       p_kodejenispembayaran, p_kodebulan,
                                       p_kodeuraianpembayaran, p_total, p_angsuranke)
$$;

create or replace function func_input_pembayaran_peritem_cash(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_kodeuraianpembayaran bigint, p_total double precision, p_angsuranke bigint)
returns bigint
language sql as $$
    select func_post_pembayaran_bagian('peritem', true, p_kodesekolah, p_kodethnpelajaran,
                                       p_kodeperiode, p_kodemtransaksi, p_koderoot,
                                       p_kodejenispembayaran, p_kodebulan,
                                       p_kodeuraianpembayaran, p_total, p_angsuranke)
$$;

create or replace function func_input_pembayaran_sukarela(p_kodesekolah bigint,
        p_kodethnpelajaran bigint, p_kodeperiode bigint, p_kodemtransaksi bigint,
        p_koderoot bigint, p_kodejenispembayaran bigint, p_kodebulan bigint,
        p_kodeuraianpembayaran bigint, p_total double precision, p_angsuranke bigint)
returns bigint
language sql as $$
    select func_post_pembayaran_bagian('sukarela', false, p_kodesekolah, p_kodethnpelajaran,
                                       p_kodeperiode, p_kodemtransaksi, p_koderoot,
                                       p_kodejenispembayaran, p_kodebulan,
                                       p_kodeuraianpembayaran, p_total, p_angsuranke)
$$;
