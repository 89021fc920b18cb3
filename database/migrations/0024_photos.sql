-- Photos live in the database, where every workstation and every backup sees them: the student's
-- and the parent's photo of a student, and a teacher's photo, as JPEG bytes, one of each kind per
-- person. (They were files beside each workstation's client, seen by that workstation only; the
-- client brings such files in once.)
create table tphoto (
    kode      bigserial primary key,
    jenis     text not null check (jenis in ('siswa', 'ortu', 'guru')),
    kodesiswa bigint references tsiswa (kode) on delete cascade,
    kodeguru  bigint references tguru (kode) on delete cascade,
    foto      bytea not null check (octet_length(foto) between 1 and 4194304),
    diubah    timestamptz not null default now(),
    -- A student's photos name the student, a teacher's the teacher.
    check ((jenis = 'guru') = (kodeguru is not null)
           and (jenis <> 'guru') = (kodesiswa is not null)),
    unique (jenis, kodesiswa),
    unique (jenis, kodeguru)
);
