-- A student who left (an enrolment switched off) gets no kitchen: the kitchen windows leave
-- him out, and the database refuses a statement that would give him one. A kitchen he had
-- when he left stays his row's.
create function func_trg_dapur_aktif() returns trigger
language plpgsql as $$
begin
    if new.kodedapur <> 0 and new.kodedapur is distinct from old.kodedapur
       and not new.isaktif then
        raise exception 'Siswa sudah mutasi: tidak dapat diberi dapur'
            using errcode = 'check_violation';
    end if;
    return new;
end;
$$;
create trigger tperiode_dapur_aktif before update of kodedapur on tperiode
    for each row execute function func_trg_dapur_aktif();
