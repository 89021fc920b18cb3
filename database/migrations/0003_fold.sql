-- The one case folding of the system on the server: Unicode's full upper-case mapping, the
-- same whatever the database's locale ("Straße" -> "STRASSE", "é" -> "É"). upper() alone
-- follows the database's collation, which under C changes ASCII letters only. The client
-- folds typed names, passwords and search patterns with the same mapping, so compare
-- func_fold(column) = :folded and func_fold(column) like :pattern.
-- Needs a server built with ICU (the "und-x-icu" collation of the root locale).
create or replace function func_fold(p_text text)
returns text
language sql immutable strict parallel safe as $$
    select upper(p_text collate "und-x-icu");
$$;

-- The login looks users up by school and folded name; upper(usr) is no longer asked for.
drop index if exists tuser_login_idx;
create index if not exists tuser_fold_idx on tuser (kodesekolah, func_fold(usr));
