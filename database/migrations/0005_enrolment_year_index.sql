-- Every list of a year's students reads the enrolments of that year in key order; without
-- this index the server walks the enrolments of all the earlier years to skip them.
create index if not exists tperiode_tahun_idx on tperiode (kodethnpelajaran, kode);
