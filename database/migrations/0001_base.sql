-- Version 1: the schema as first released (tables, seed rows, shared views and functions).
-- Frozen: never edit a migration that has been released; add a new one instead.
-- Written so that running it on a database made before versions were recorded changes
-- nothing (guarded creates, create-or-replace, seeds only when missing).

-- ======== 010_tables ========

-- Tables of the school, people and system side, and of the payment ledger.
-- Safe to apply again: every object is created only when missing.

-- Sequences behind server-assigned keys (and the two that the import moves).
create sequence if not exists tmsekolah_kode_seq;
create sequence if not exists tmthnpelajaran_kode_seq;
create sequence if not exists tmkelas_kode_seq;
create sequence if not exists tmjurusan_kode_seq;
create sequence if not exists tmruang_kode_seq;
create sequence if not exists tmdapur_kode_seq;
create sequence if not exists tguru_kode_seq;
create sequence if not exists timportguru_kode_seq;
create sequence if not exists timportsiswa_kode_seq;
create sequence if not exists tsiswa_kode_seq;
create sequence if not exists tperiode_kode_seq;
create sequence if not exists tspembayaran_kode_seq;
create sequence if not exists tspembayaranpersiswa_kode_seq;
create sequence if not exists tabsensiguru_kode_seq;

-- The foundation -----------------------------------------------------------------------------
create table if not exists tidentitas (
    kode      bigint primary key,
    nama      varchar(100),
    alamat    varchar(200),
    website   varchar(50),
    ketua     varchar(100),
    kota      varchar(75),
    logo      bytea,
    notelp    varchar(50),
    email     varchar(50)
);

create table if not exists tmsekolah (
    kode        bigint primary key default nextval('tmsekolah_kode_seq'),
    sekolah     varchar(150) not null,
    alamat      text,
    website     varchar(75),
    kepsek      varchar(100),
    kodeyayasan bigint default 1,
    logo        bytea,
    kota        varchar(100),
    telp        varchar(50),
    email       varchar(50),
    istampil    boolean not null default true,
    constraint tmsekolah_sekolah_key unique (sekolah)
);
alter sequence tmsekolah_kode_seq owned by tmsekolah.kode;

create table if not exists tmthnpelajaran (
    kode         bigint primary key default nextval('tmthnpelajaran_kode_seq'),
    thnpelajaran varchar(150) not null
);
alter sequence tmthnpelajaran_kode_seq owned by tmthnpelajaran.kode;

create table if not exists tmbulan (
    kode    bigint primary key,
    bulan   varchar(50) not null,
    ket     varchar(100),
    isaktif boolean not null default true,
    idbulan double precision
);

-- Per-school name lists -------------------------------------------------------------------
create table if not exists tmkelas (
    kode        bigint primary key default nextval('tmkelas_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    kelas       varchar(150) not null
);
alter sequence tmkelas_kode_seq owned by tmkelas.kode;

create table if not exists tmjurusan (
    kode        bigint primary key default nextval('tmjurusan_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    jurusan     varchar(150) not null
);
alter sequence tmjurusan_kode_seq owned by tmjurusan.kode;

create table if not exists tmruang (
    kode        bigint primary key default nextval('tmruang_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    ruang       varchar(150) not null
);
alter sequence tmruang_kode_seq owned by tmruang.kode;

create table if not exists tmdapur (
    kode        bigint primary key default nextval('tmdapur_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    dapur       varchar(150) not null
);
alter sequence tmdapur_kode_seq owned by tmdapur.kode;

create table if not exists tmkamar (
    kode        bigint primary key,
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    kamar       varchar(150) not null
);

create table if not exists tmstatus (
    kode   bigint primary key,
    status varchar(150) not null,
    warna  varchar(50)
);

-- Teachers (class settings name their homeroom teacher) -----------------------------------
create table if not exists tguru (
    kode        bigint primary key default nextval('tguru_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    barcode     varchar(75),
    nip         varchar(75),
    nuptk       varchar(75),
    nama        varchar(150),
    tmp_lahir   varchar(100),
    tgl_lahir   date,
    alamat      text,
    notelp      varchar(50),
    kodejabatan bigint not null default 0,
    isaktif     boolean not null default true
);
alter sequence tguru_kode_seq owned by tguru.kode;

create table if not exists timportguru (
    kode        bigint primary key default nextval('timportguru_kode_seq'),
    kodesekolah bigint,
    barcode     varchar(75),
    nip         varchar(75),
    nuptk       varchar(75),
    nama        varchar(150),
    tmp_lahir   varchar(100),
    tgl_lahir   date,
    alamat      text
);
alter sequence timportguru_kode_seq owned by timportguru.kode;

create table if not exists tabsensiguru (
    kode             bigint primary key default nextval('tabsensiguru_kode_seq'),
    kodeguru         bigint not null references tguru (kode),
    kodesekolah      bigint not null references tmsekolah (kode),
    kodethnpelajaran bigint not null references tmthnpelajaran (kode),
    tgl              date,
    masuk            bigint not null default 0,
    s                bigint not null default 0,
    i                bigint not null default 0,
    a                bigint not null default 0,
    jam_masuk        varchar(15),
    jam_keluar       varchar(15)
);
alter sequence tabsensiguru_kode_seq owned by tabsensiguru.kode;

-- Class settings ------------------------------------------------------------------------------
create table if not exists tskelas (
    kode        bigint primary key,
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    kodekelas   bigint not null default 0 references tmkelas (kode),
    kodejurusan bigint not null default 0 references tmjurusan (kode),
    koderuang   bigint not null default 0 references tmruang (kode),
    kodeguru    bigint not null default 0 references tguru (kode)
);

-- Students and their yearly enrolment ---------------------------------------------------------
create table if not exists tsiswa (
    kode        bigint primary key default nextval('tsiswa_kode_seq'),
    kodesekolah bigint not null default 0 references tmsekolah (kode),
    barcode     varchar(75),
    noinduk     varchar(75),
    nisn        varchar(75),
    nama        varchar(150),
    tmp_lahir   varchar(100),
    tgl_lahir   date,
    alamat      text,
    notelp      varchar(50),
    wali        varchar(100),
    nohpwali    varchar(50),
    -- Savings password; holds the hash of the password once the student has set one.
    pwd         varchar(128),
    ketmutasi   text,
    asal        varchar(100),
    konsulat    varchar(100),
    kodedapur   bigint not null default 0 references tmdapur (kode),
    kodestatus  bigint not null default 0 references tmstatus (kode),
    kodekamar   bigint not null default 0 references tmkamar (kode)
);
alter sequence tsiswa_kode_seq owned by tsiswa.kode;

create table if not exists tperiode (
    kode             bigint primary key default nextval('tperiode_kode_seq'),
    kodethnpelajaran bigint not null references tmthnpelajaran (kode),
    kodesekolah      bigint not null references tmsekolah (kode),
    kodesiswa        bigint not null references tsiswa (kode),
    kodeskelas       bigint not null default 0 references tskelas (kode),
    isaktif          boolean not null default true,
    ispilih          boolean not null default false,
    ispost           boolean not null default false,
    isalumni         boolean not null default false,
    kodedapur        bigint not null default 0 references tmdapur (kode),
    -- A student has at most one enrolment per academic year in a school.
    constraint tperiode_siswa_tahun_key unique (kodesiswa, kodethnpelajaran, kodesekolah)
);
alter sequence tperiode_kode_seq owned by tperiode.kode;

create table if not exists timportsiswa (
    kode      bigint primary key default nextval('timportsiswa_kode_seq'),
    barcode   varchar(75),
    noinduk   varchar(75),
    nisn      varchar(75),
    nama      varchar(150),
    tmp_lahir varchar(100),
    tgl_lahir date,
    alamat    text,
    notelp    varchar(50),
    nohpwali  varchar(50),
    wali      varchar(100),
    sekolah   varchar(100),
    kelas     varchar(50)
);
alter sequence timportsiswa_kode_seq owned by timportsiswa.kode;

-- Users and menu rights -----------------------------------------------------------------------
-- pwd holds an Argon2id hash (libsodium's string form) of the trimmed, upper-cased password.
create table if not exists tuser (
    kode        bigint primary key,
    usr         varchar(20) not null,
    nama        varchar(100),
    pwd         varchar(128),
    kodesekolah bigint not null default 0 references tmsekolah (kode)
);

create table if not exists tsuperuser (
    kode bigint primary key generated by default as identity,
    usr  text not null,
    pwd  text not null
);

create table if not exists tmenu (
    kode        bigint primary key,
    kodeuser    bigint not null references tuser (kode) on delete cascade,
    namamenu    varchar(50) not null,
    captionmenu varchar(50),
    lvl         bigint not null default 0,
    isstatus    boolean not null default false
);

-- One-row system tables -----------------------------------------------------------------------
create table if not exists tlokasi (
    kode   bigint primary key,
    lokasi varchar(100)
);

create table if not exists tsserver (
    kode     bigint primary key,
    ipserver varchar(150),
    port     bigint
);

create table if not exists tserverphoto (
    kode     bigint primary key,
    ipserver varchar(150)
);

-- Chart of accounts: three levels, each with its reference number ----------------------------
create table if not exists tmroot1 (
    kode  bigint primary key,
    norek varchar(10),
    root1 varchar(75) not null
);

create table if not exists tmroot2 (
    kode      bigint primary key,
    koderoot1 bigint not null references tmroot1 (kode),
    norek     varchar(10),
    root2     varchar(75) not null
);

create table if not exists tmroot3 (
    kode      bigint primary key,
    koderoot2 bigint not null references tmroot2 (kode),
    norek     varchar(10),
    root3     varchar(75) not null,
    -- Normal side of the account: 'D' debit (assets, costs) or 'K' credit.
    saldonormal varchar(1) not null default 'D' check (saldonormal in ('D', 'K'))
);

-- Payment catalogue ---------------------------------------------------------------------------
create table if not exists tmjenispembayaran (
    kode            bigint primary key,
    koderoot        bigint not null default 0 references tmroot3 (kode),
    jenispembayaran varchar(150) not null,
    isbulanan       boolean not null default false,
    isangsuran      boolean not null default false,
    isperitem       boolean not null default false,
    issukarela      boolean not null default false,
    kodesekolah     bigint not null default 0 references tmsekolah (kode),
    isdapur         boolean not null default false
);

create table if not exists tmuraianpembayaran (
    kode             bigint primary key,
    norek            varchar(5),
    uraianpembayaran varchar(150),
    kodesekolah      bigint not null default 0 references tmsekolah (kode)
);

-- Fee table per class level and major
create table if not exists tspembayaran (
    kode                 bigint primary key default nextval('tspembayaran_kode_seq'),
    kodesekolah          bigint not null references tmsekolah (kode),
    kodethnpelajaran     bigint not null references tmthnpelajaran (kode),
    kodekelas            bigint not null default 0 references tmkelas (kode),
    kodejurusan          bigint not null default 0 references tmjurusan (kode),
    kodejenispembayaran  bigint not null references tmjenispembayaran (kode),
    kodeuraianpembayaran bigint not null default 0 references tmuraianpembayaran (kode),
    besar                double precision not null default 0
);
alter sequence tspembayaran_kode_seq owned by tspembayaran.kode;

-- Obligations of one enrolled student
create table if not exists tspembayaranpersiswa (
    kode                 bigint primary key default nextval('tspembayaranpersiswa_kode_seq'),
    kodesekolah          bigint not null references tmsekolah (kode),
    kodethnpelajaran     bigint not null references tmthnpelajaran (kode),
    kodeperiode          bigint not null references tperiode (kode),
    kodebulan            bigint not null default 0 references tmbulan (kode),
    kodejenispembayaran  bigint not null references tmjenispembayaran (kode),
    kodeuraianpembayaran bigint not null default 0 references tmuraianpembayaran (kode),
    besar                double precision not null default 0,
    potongan             double precision not null default 0,
    total                double precision not null default 0
);
alter sequence tspembayaranpersiswa_kode_seq owned by tspembayaranpersiswa.kode;

-- Transactions: a header per receipt (or per cash-book entry) and its lines -------------------
create table if not exists tmtransaksi (
    kode             bigint primary key,
    kodesekolah      bigint not null references tmsekolah (kode),
    kodethnpelajaran bigint not null references tmthnpelajaran (kode),
    kodeperiode      bigint not null default 0 references tperiode (kode),
    kodeuser         bigint not null default 0 references tuser (kode),
    ke               bigint not null default 0,
    tgl              date not null,
    nokwitansi       text not null default ''
);

create table if not exists tdtransaksi (
    kode                 bigint primary key,
    kodemtransaksi       bigint not null references tmtransaksi (kode),
    kodejenispembayaran  bigint not null default 0 references tmjenispembayaran (kode),
    kodebulan            bigint not null default 0,
    kodeuraianpembayaran bigint not null default 0 references tmuraianpembayaran (kode),
    -- account the line is booked to (tmroot3)
    koderoot             bigint not null default 0 references tmroot3 (kode),
    -- installment number of an installment or part payment, 0 otherwise
    angsuranke           bigint not null default 0,
    total                double precision not null default 0,
    -- receipt and notice texts
    ket1                 text,
    ketsms               varchar(200),
    -- cash-book text, and on which side of the cash book the line falls
    ket3                 text,
    ispembayaran         boolean not null default true,
    ismasuk              boolean not null default true,
    ispost               boolean not null default false
);

-- Indexes for the lookups the windows make -------------------------------------------------------
create index if not exists tsiswa_barcode_idx on tsiswa (barcode);
create index if not exists tsiswa_sekolah_idx on tsiswa (kodesekolah);
create index if not exists tperiode_sekolah_tahun_idx on tperiode (kodesekolah, kodethnpelajaran);
create index if not exists tperiode_skelas_idx on tperiode (kodeskelas);
create index if not exists tspembayaran_kelas_idx
    on tspembayaran (kodesekolah, kodethnpelajaran, kodekelas, kodejurusan);
create index if not exists tspembayaranpersiswa_periode_idx
    on tspembayaranpersiswa (kodeperiode, kodejenispembayaran, kodebulan);
create index if not exists tspembayaranpersiswa_sekolah_tahun_idx
    on tspembayaranpersiswa (kodesekolah, kodethnpelajaran);
create index if not exists tmtransaksi_header_idx
    on tmtransaksi (kodeperiode, tgl, ke, kodesekolah, kodethnpelajaran);
create index if not exists tmtransaksi_tgl_idx on tmtransaksi (tgl);
create index if not exists tdtransaksi_header_idx
    on tdtransaksi (kodemtransaksi, kodejenispembayaran, kodebulan);
create index if not exists tdtransaksi_unposted_idx on tdtransaksi (kode) where not ispost;
create index if not exists tmenu_user_idx on tmenu (kodeuser, kode);
create index if not exists tuser_login_idx on tuser (kodesekolah, upper(usr));
create index if not exists tguru_sekolah_idx on tguru (kodesekolah);
create index if not exists tabsensiguru_tgl_idx on tabsensiguru (kodesekolah, tgl);
create index if not exists tskelas_sekolah_idx on tskelas (kodesekolah);

-- ======== 020_seed ========

-- Seed rows every installation needs. Inserted only when missing, so applying this again
-- changes no data.

-- Row 0 of the reference tables stands for "none" and belongs to no school.
insert into tidentitas (kode, nama, alamat, kota)
values (1, 'Yayasan', '', '')
on conflict (kode) do nothing;

insert into tmsekolah (kode, sekolah, alamat, istampil, kodeyayasan)
values (0, '-', '', false, 1)
on conflict (kode) do nothing;

insert into tmthnpelajaran (kode, thnpelajaran) values (0, '-') on conflict (kode) do nothing;
insert into tmkelas (kode, kodesekolah, kelas) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmjurusan (kode, kodesekolah, jurusan) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmruang (kode, kodesekolah, ruang) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmdapur (kode, kodesekolah, dapur) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmkamar (kode, kodesekolah, kamar) values (0, 0, '-') on conflict (kode) do nothing;
insert into tmstatus (kode, status, warna) values (0, '-', 'clWhite') on conflict (kode) do nothing;
insert into tguru (kode, kodesekolah, barcode, nip, nama, isaktif)
values (0, 0, '', '', '-', false)
on conflict (kode) do nothing;
insert into tskelas (kode, kodesekolah, kodekelas, kodejurusan, koderuang, kodeguru)
values (0, 0, 0, 0, 0, 0)
on conflict (kode) do nothing;
insert into tsiswa (kode, kodesekolah, barcode, noinduk, nisn, nama)
values (0, 0, '', '', '', '-')
on conflict (kode) do nothing;
insert into tperiode (kode, kodethnpelajaran, kodesekolah, kodesiswa, kodeskelas, isaktif)
values (0, 0, 0, 0, 0, false)
on conflict (kode) do nothing;
-- User 0 stands for the super-user in transaction headers; it has no password and so can
-- never log in.
insert into tuser (kode, usr, nama, pwd, kodesekolah)
values (0, '', 'Administrator', null, 0)
on conflict (kode) do nothing;

-- Months of the academic year, July to June; idbulan is the calendar month.
insert into tmbulan (kode, bulan, ket, isaktif, idbulan) values
    (0, '-', '', false, 0),
    (1, 'Juli', '', true, 7),
    (2, 'Agustus', '', true, 8),
    (3, 'September', '', true, 9),
    (4, 'Oktober', '', true, 10),
    (5, 'November', '', true, 11),
    (6, 'Desember', '', true, 12),
    (7, 'Januari', '', true, 1),
    (8, 'Februari', '', true, 2),
    (9, 'Maret', '', true, 3),
    (10, 'April', '', true, 4),
    (11, 'Mei', '', true, 5),
    (12, 'Juni', '', true, 6)
on conflict (kode) do nothing;

-- One-row system tables.
insert into tlokasi (kode, lokasi) values (1, '') on conflict (kode) do nothing;
insert into tsserver (kode, ipserver, port) values (1, 'localhost', 8181) on conflict (kode) do nothing;
insert into tserverphoto (kode, ipserver) values (1, 'localhost') on conflict (kode) do nothing;

-- Chart of accounts of a school foundation.
insert into tmroot1 (kode, norek, root1) values
    (0, '', '-'),
    (1, '1', 'AKTIVA'),
    (2, '2', 'KEWAJIBAN'),
    (3, '3', 'EKUITAS'),
    (4, '4', 'PENDAPATAN'),
    (5, '5', 'BEBAN')
on conflict (kode) do nothing;

insert into tmroot2 (kode, koderoot1, norek, root2) values
    (0, 0, '', '-'),
    (11, 1, '1.1', 'Aktiva Lancar'),
    (12, 1, '1.2', 'Aktiva Tetap'),
    (21, 2, '2.1', 'Kewajiban Lancar'),
    (31, 3, '3.1', 'Modal Yayasan'),
    (41, 4, '4.1', 'Pendapatan Pendidikan'),
    (42, 4, '4.2', 'Pendapatan Lain-lain'),
    (51, 5, '5.1', 'Beban Pegawai'),
    (52, 5, '5.2', 'Beban Operasional')
on conflict (kode) do nothing;

insert into tmroot3 (kode, koderoot2, norek, root3, saldonormal) values
    (0, 0, '', '-', 'D'),
    (1101, 11, '1.1.01', 'Kas', 'D'),
    (1102, 11, '1.1.02', 'Bank', 'D'),
    (1103, 11, '1.1.03', 'Piutang Siswa', 'D'),
    (1201, 12, '1.2.01', 'Tanah dan Bangunan', 'D'),
    (1202, 12, '1.2.02', 'Peralatan dan Inventaris', 'D'),
    (2101, 21, '2.1.01', 'Utang Usaha', 'K'),
    (2102, 21, '2.1.02', 'Titipan Tabungan Siswa', 'K'),
    (3101, 31, '3.1.01', 'Modal Yayasan', 'K'),
    (4101, 41, '4.1.01', 'SPP', 'K'),
    (4102, 41, '4.1.02', 'Uang Pangkal / Gedung', 'K'),
    (4103, 41, '4.1.03', 'Uang Kegiatan', 'K'),
    (4104, 41, '4.1.04', 'Buku dan Seragam', 'K'),
    (4105, 41, '4.1.05', 'Uang Makan Asrama', 'K'),
    (4106, 41, '4.1.06', 'Sumbangan Sukarela', 'K'),
    (4201, 42, '4.2.01', 'Pendapatan Lain-lain', 'K'),
    (5101, 51, '5.1.01', 'Gaji Guru dan Karyawan', 'D'),
    (5102, 51, '5.1.02', 'Honor dan Insentif', 'D'),
    (5201, 52, '5.2.01', 'Listrik, Air dan Telepon', 'D'),
    (5202, 52, '5.2.02', 'Alat Tulis Kantor', 'D'),
    (5203, 52, '5.2.03', 'Belanja Dapur', 'D'),
    (5204, 52, '5.2.04', 'Pemeliharaan Gedung', 'D'),
    (5205, 52, '5.2.05', 'Kegiatan Siswa', 'D')
on conflict (kode) do nothing;

-- Placeholder payment type and item, shared by every school.
insert into tmjenispembayaran (kode, koderoot, jenispembayaran, kodesekolah)
values (0, 0, '-', 0)
on conflict (kode) do nothing;
insert into tmuraianpembayaran (kode, norek, uraianpembayaran, kodesekolah)
values (0, '', '-', 0)
on conflict (kode) do nothing;

-- ======== 030_views ========

-- Shared views. Recreated on every apply.

-- A class group with its label ("X IPA 1") and homeroom teacher. Row 0 of tskelas gives the
-- view's row 0.
create or replace view qrkelas as
select k.kode,
       k.kodesekolah,
       k.kodekelas,
       k.kodejurusan,
       k.koderuang,
       k.kodeguru,
       case when k.kode = 0 then '-'::text
            else concat_ws(' ', nullif(c.kelas, '-'), nullif(j.jurusan, '-'), nullif(r.ruang, '-'))
       end as skelas,
       coalesce(g.nama, '-')::varchar(150) as walikelas,
       s.sekolah
from tskelas k
left join tmkelas c on c.kode = k.kodekelas
left join tmjurusan j on j.kode = k.kodejurusan
left join tmruang r on r.kode = k.koderuang
left join tguru g on g.kode = k.kodeguru
left join tmsekolah s on s.kode = k.kodesekolah;

-- Students by enrolment. Alumni enrolments (written at graduation into the following year)
-- are left out: they are not students of that year.
create or replace view qrdaftarsiswa as
select p.kode,
       p.kodethnpelajaran,
       p.kodesekolah,
       p.kodesiswa,
       p.kodeskelas,
       s.barcode,
       s.noinduk,
       s.nisn,
       s.nama,
       s.pwd,
       k.kodekelas,
       k.kodejurusan,
       k.kodeguru as kodewali,
       k.skelas,
       sk.sekolah,
       p.isaktif,
       p.ispilih,
       p.ispost,
       p.kodedapur as kodedapurperiode
from tperiode p
join tsiswa s on s.kode = p.kodesiswa
join qrkelas k on k.kode = p.kodeskelas
join tmsekolah sk on sk.kode = p.kodesekolah
where not p.isalumni;

create or replace view qrdaftarsiswa2 as
select d.*,
       dp.dapur,
       s.wali,
       st.status,
       st.warna,
       s.nohpwali
from qrdaftarsiswa d
join tsiswa s on s.kode = d.kodesiswa
left join tmdapur dp on dp.kode = d.kodedapurperiode
left join tmstatus st on st.kode = s.kodestatus;

create or replace view qrdaftarsiswalengkap as
select d.*,
       s.alamat,
       s.wali,
       s.nohpwali,
       s.kodedapur,
       s.kodestatus,
       s.kodekamar,
       st.status,
       km.kamar,
       dp.dapur,
       s.tmp_lahir,
       s.tgl_lahir,
       s.notelp,
       s.asal,
       s.konsulat,
       s.ketmutasi
from qrdaftarsiswa d
join tsiswa s on s.kode = d.kodesiswa
left join tmstatus st on st.kode = s.kodestatus
left join tmkamar km on km.kode = s.kodekamar
left join tmdapur dp on dp.kode = s.kodedapur;

-- The letterhead of each school with its foundation.
create or replace view qrkop as
select s.kode,
       i.nama as namayayasan,
       i.alamat as alamatyayasan,
       i.ketua as ketuayayasan,
       i.kota as kotayayasan,
       i.logo as logoyayasan,
       s.sekolah,
       s.alamat,
       s.kepsek,
       s.website,
       s.kota,
       s.logo,
       s.telp,
       s.email
from tmsekolah s
left join tidentitas i on i.kode = coalesce(nullif(s.kodeyayasan, 0), 1);

-- Chart of accounts, one row per account (level 3) with its two parents.
create or replace view qrrootakuntansi as
select r3.kode,
       r1.root1,
       r2.root2,
       r3.root3,
       r3.norek,
       r3.koderoot2,
       r2.koderoot1,
       r1.norek as norek1,
       r2.norek as norek2,
       r3.saldonormal
from tmroot3 r3
join tmroot2 r2 on r2.kode = r3.koderoot2
join tmroot1 r1 on r1.kode = r2.koderoot1;

-- Paid lines of the payment desk: every line of a student's payment header.
create or replace view qrviewpembayaran as
select m.kode,
       m.kodesekolah,
       m.kodethnpelajaran,
       m.kodeperiode,
       d.kodemtransaksi,
       d.kodejenispembayaran,
       d.kodebulan,
       m.tgl,
       d.ket1,
       m.nokwitansi,
       m.ke,
       d.ketsms,
       d.total,
       d.kode as kodedtransaksi,
       d.kodeuraianpembayaran,
       d.angsuranke,
       d.koderoot,
       m.kodeuser,
       d.ispost
from tdtransaksi d
join tmtransaksi m on m.kode = d.kodemtransaksi
where m.kodeperiode <> 0 and d.ispembayaran;

create or replace view qrviewbulanan as
select v.kodeperiode, v.kodethnpelajaran, v.kodejenispembayaran, v.tgl, v.ket1, v.kodebulan,
       v.total, v.kodesekolah, v.kodemtransaksi, v.ke, v.nokwitansi
from qrviewpembayaran v
join tmjenispembayaran j on j.kode = v.kodejenispembayaran
where j.isbulanan;

create or replace view qrviewangsuran as
select v.kodeperiode, v.kodethnpelajaran, v.kodejenispembayaran, v.tgl, v.ket1, v.kodebulan,
       v.total, v.kodesekolah, v.angsuranke, v.kodemtransaksi, v.ke, v.nokwitansi
from qrviewpembayaran v
join tmjenispembayaran j on j.kode = v.kodejenispembayaran
where j.isangsuran;

create or replace view qrviewsukarela as
select v.kodeperiode, v.kodethnpelajaran, v.kodejenispembayaran, v.tgl, v.ket1, v.kodebulan,
       v.total, v.kodesekolah, v.kodeuraianpembayaran, v.angsuranke, v.kodemtransaksi, v.ke,
       v.nokwitansi
from qrviewpembayaran v
join tmjenispembayaran j on j.kode = v.kodejenispembayaran
where j.issukarela;

-- Per-item and voluntary lines: both windows number their part payments from this view.
create or replace view qrviewperitem as
select v.kodeperiode, v.kodethnpelajaran, v.kodejenispembayaran, v.tgl, v.ket1, v.kodebulan,
       v.total, v.kodesekolah, v.kodeuraianpembayaran, v.angsuranke, v.kodemtransaksi, v.ke,
       v.nokwitansi
from qrviewpembayaran v
join tmjenispembayaran j on j.kode = v.kodejenispembayaran
where j.isperitem or j.issukarela;

-- Remainders. tagihan is what the obligations of a period, type and month add up to; sisa is
-- that less every line posted for the same period, type and month.
create or replace view qrsisapembayaranbulanan as
select o.kodesekolah,
       o.kodethnpelajaran,
       o.kodeperiode,
       o.kodebulan,
       o.kodejenispembayaran,
       o.tagihan - coalesce(p.bayar, 0) as sisa,
       o.tagihan,
       coalesce(p.bayar, 0) as bayar
from (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodebulan,
             t.kodejenispembayaran, sum(t.total) as tagihan
      from tspembayaranpersiswa t
      join tmjenispembayaran j on j.kode = t.kodejenispembayaran
      where j.isbulanan or j.isangsuran
      group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodebulan,
               t.kodejenispembayaran) o
left join (select m.kodeperiode, d.kodejenispembayaran, d.kodebulan, sum(d.total) as bayar
           from tdtransaksi d
           join tmtransaksi m on m.kode = d.kodemtransaksi
           where m.kodeperiode <> 0
           group by m.kodeperiode, d.kodejenispembayaran, d.kodebulan) p
       on p.kodeperiode = o.kodeperiode
      and p.kodejenispembayaran = o.kodejenispembayaran
      and p.kodebulan = o.kodebulan;

create or replace view qrsisapembayaranperitem as
select o.kodesekolah,
       o.kodethnpelajaran,
       o.kodeperiode,
       o.kodebulan,
       o.kodejenispembayaran,
       o.kodeuraianpembayaran,
       o.tagihan - coalesce(p.bayar, 0) as sisa,
       o.tagihan,
       coalesce(p.bayar, 0) as bayar
from (select t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodebulan,
             t.kodejenispembayaran, t.kodeuraianpembayaran, sum(t.total) as tagihan
      from tspembayaranpersiswa t
      group by t.kodesekolah, t.kodethnpelajaran, t.kodeperiode, t.kodebulan,
               t.kodejenispembayaran, t.kodeuraianpembayaran) o
left join (select m.kodeperiode, d.kodejenispembayaran, d.kodeuraianpembayaran, d.kodebulan,
                  sum(d.total) as bayar
           from tdtransaksi d
           join tmtransaksi m on m.kode = d.kodemtransaksi
           where m.kodeperiode <> 0
           group by m.kodeperiode, d.kodejenispembayaran, d.kodeuraianpembayaran,
                    d.kodebulan) p
       on p.kodeperiode = o.kodeperiode
      and p.kodejenispembayaran = o.kodejenispembayaran
      and p.kodeuraianpembayaran = o.kodeuraianpembayaran
      and p.kodebulan = o.kodebulan;

-- Total of one receipt (one payment header).
create or replace view qrtotalpembayaran as
select m.tgl,
       m.ke,
       m.kodesekolah,
       m.kodethnpelajaran,
       m.kodeperiode,
       m.kode as kodemtransaksi,
       coalesce(sum(d.total), 0) as total
from tmtransaksi m
left join tdtransaksi d on d.kodemtransaksi = m.kode
where m.kodeperiode <> 0
group by m.kode, m.tgl, m.ke, m.kodesekolah, m.kodethnpelajaran, m.kodeperiode;

-- Items that the class fee table gives each payment type, plus the row for "no item".
create or replace view qruraianlook as
select 0::bigint as kodesekolah,
       0::bigint as kodethnpelajaran,
       0::bigint as kodejenispembayaran,
       u.kode as kodeuraianpembayaran,
       u.uraianpembayaran,
       u.norek
from tmuraianpembayaran u
where u.kode = 0
union all
select distinct s.kodesekolah,
       s.kodethnpelajaran,
       s.kodejenispembayaran,
       s.kodeuraianpembayaran,
       u.uraianpembayaran,
       u.norek
from tspembayaran s
join tmuraianpembayaran u on u.kode = s.kodeuraianpembayaran
where s.kodeuraianpembayaran <> 0;

-- ======== 040_functions ========

-- Database functions shared by several windows. Recreated on every apply.

-- One menu-rights row of a user: keys in the order of the calls. A new right starts cleared:
-- an administrator ticks what the user may use.
create or replace function func_input_menurow(p_kodeuser bigint, p_namamenu text, p_caption text,
                                              p_lvl bigint)
returns bigint
language plpgsql as $$
declare
    v_kode bigint;
begin
    lock table tmenu in share row exclusive mode;
    select coalesce(max(kode), 0) + 1 into v_kode from tmenu;
    insert into tmenu (kode, kodeuser, namamenu, captionmenu, lvl, isstatus)
    values (v_kode, p_kodeuser, p_namamenu, p_caption, p_lvl, false);
    return v_kode;
end;
$$;

-- The row of a main-window page (level 0) and of a toolbar (level 1).
create or replace function func_input_menu(p_kodeuser bigint, p_namamenu text, p_caption text)
returns bigint
language sql as $$
    select func_input_menurow(p_kodeuser, p_namamenu, p_caption, 0);
$$;

create or replace function func_input_submenu(p_kodeuser bigint, p_namamenu text, p_caption text)
returns bigint
language sql as $$
    select func_input_menurow(p_kodeuser, p_namamenu, p_caption, 1);
$$;
