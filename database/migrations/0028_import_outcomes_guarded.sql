-- What became of a staged import row (hasil, alasan) is the server's to say: a workstation that
-- stages a row with an outcome, or changes one, would show rows as placed (or refused) that the
-- server never looked at, and the placing functions would pass them over. The functions that look
-- at and place the rows run as the owner; any other writer of an outcome is refused.
alter function func_periksa_import_siswa(bigint, bigint) security definer;
alter function func_periksa_import_guru(bigint) security definer;
alter function func_inputguru_from_import(bigint, bigint, integer) security definer;

create function func_trg_hasil_import() returns trigger
language plpgsql as $$
begin
    if pg_has_role(current_user, 'lumbara_owner', 'USAGE') then
        return new;
    end if;
    if (tg_op = 'INSERT' and (new.hasil is not null or new.alasan is not null))
       or (tg_op = 'UPDATE' and (new.hasil, new.alasan) is distinct from (old.hasil, old.alasan))
    then
        raise exception 'Hasil import hanya diisi oleh server' using errcode = '42501';
    end if;
    return new;
end;
$$;
create trigger timportsiswasesi_hasil before insert or update on timportsiswasesi
    for each row execute function func_trg_hasil_import();
create trigger timportgurusesi_hasil before insert or update on timportgurusesi
    for each row execute function func_trg_hasil_import();
